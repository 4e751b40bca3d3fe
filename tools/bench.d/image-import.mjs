// Builds the image import bench bundle, runs its detection figures in
// headless Chromium, then drives the real program (a test-hooks build) with
// it: the sheet is written as a PNG through the program's own encoder, opened
// through Import assets, and sliced by detection, each timed from the click.
// Usage: node tools/bench.d/image-import.mjs <hooks build directory>
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { frontendRequire as require, repo, withBenchBundle } from "./lib/bench-bundle.mjs";

const here = dirname(fileURLToPath(import.meta.url));

function print(engine, figures) {
  console.log(`image import in ${engine}:`);
  for (const [name, value] of figures) {
    const detail = Object.entries(value).map(([k, v]) => `${k} ${v}`).join(", ");
    console.log(`  ${name}: ${detail}`);
  }
}

const lib = { entry: join(here, "image-import-entry.ts"), name: "VintraImportBench", formats: ["iife"], fileName: () => "bundle.js" };
await withBenchBundle("import", { lib }, async (work) => {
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
      print("Chromium", await page.evaluate(() => globalThis.VintraImportBench.run()));
    } finally {
      await browser.close();
    }
  } else {
    console.log("image import: no /usr/bin/chromium, Chromium figures skipped");
  }

  const program = join(resolve(repo, process.argv[2] ?? "build-bench-hooks"), "vintra");
  if (!existsSync(program)) {
    console.log(`image import: no ${program}, figures of the program skipped`);
    return;
  }
  const caseFile = join(work, "case.js");
  writeFileSync(caseFile, `${bundle}\n${readFileSync(join(here, "image-import.js"), "utf8")}`);
  const output = execFileSync(join(repo, "tests/e2e/run-case.sh"), [program, caseFile], { encoding: "utf8", env: { ...process.env, VINTRA_TEST_TIMEOUT: "600" } });
  const { figures } = JSON.parse(output.slice(output.indexOf("{")));
  print("WebKitGTK (the program's page)", figures);
});
