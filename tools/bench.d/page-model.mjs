// Builds the page-model bench bundle, then runs it in headless Chromium and,
// when a test-hooks build of the program exists, in its WebKitGTK page.
// Usage: node tools/bench.d/page-model.mjs [hooks build directory]
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { frontendRequire as require, repo, withBenchBundle } from "./lib/bench-bundle.mjs";

const here = dirname(fileURLToPath(import.meta.url));

function print(engine, figures) {
  console.log(`page model in ${engine}:`);
  for (const [name, { bestMs, medianMs }] of figures) console.log(`  ${name}: best ${bestMs} ms, median ${medianMs} ms`);
}

const lib = { entry: join(here, "page-model-entry.ts"), name: "VintraModelBench", formats: ["iife"], fileName: () => "bundle.js" };
await withBenchBundle("model", { lib }, async (work) => {
  const bundle = readFileSync(join(work, "bundle.js"), "utf8");

  const chromiumPath = "/usr/bin/chromium";
  if (existsSync(chromiumPath)) {
    const { chromium } = require("playwright-core");
    const browser = await chromium.launch({
      executablePath: chromiumPath,
      args: ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync"],
    });
    try {
      const page = await browser.newPage();
      await page.addScriptTag({ content: bundle });
      print("Chromium", await page.evaluate(() => globalThis.VintraModelBench.run()));
    } finally {
      await browser.close();
    }
  } else {
    console.log("page model: no /usr/bin/chromium, Chromium figures skipped");
  }

  const hooksBuild = process.argv[2] ? resolve(repo, process.argv[2]) : join(repo, "build-bench-hooks");
  const program = join(hooksBuild, "vintra");
  if (existsSync(program)) {
    const caseFile = join(work, "case.js");
    writeFileSync(caseFile, `${bundle}\nconst figures = VintraModelBench.run();\ncheck("figures measured", true);\nreturn { ...result(), figures };\n`);
    const output = execFileSync(join(repo, "tests/e2e/run-case.sh"), [program, caseFile], { encoding: "utf8", env: { ...process.env, VINTRA_TEST_TIMEOUT: "600" } });
    print("WebKitGTK (the program's page)", JSON.parse(output.slice(output.indexOf("{"))).figures);
  } else {
    console.log(`page model: no ${program}, WebKitGTK figures skipped (tools/bench.d/lib/hooks-build.sh builds it)`);
  }
});
