// Runs a page benchmark's bundle in the two engines that matter: headless
// Chromium, and the program's own WebKitGTK page through the end-to-end
// runner (a build with the test hooks). Each answers the figures, or null
// with a line saying why they were skipped.
import { execFileSync } from "node:child_process";
import { existsSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { frontendRequire as require, repo } from "./bench-bundle.mjs";

const CHROMIUM = "/usr/bin/chromium";

/** Evaluates `expression` (which may answer a promise) in a blank page holding `bundle`. */
export async function figuresInChromium(label, bundle, expression) {
  if (!existsSync(CHROMIUM)) {
    console.log(`${label}: no ${CHROMIUM}, Chromium figures skipped`);
    return null;
  }
  const { chromium } = require("playwright-core");
  const browser = await chromium.launch({
    executablePath: CHROMIUM,
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
  try {
    const page = await browser.newPage();
    await page.addScriptTag({ content: bundle });
    return await page.evaluate(expression);
  } finally {
    await browser.close();
  }
}

/**
 * Runs `bundle` followed by `caseBody` as an end-to-end case of `program`
 * (in `work`, a scratch folder) and answers the `figures` of its result.
 */
export function figuresInProgram(label, program, work, bundle, caseBody) {
  if (!existsSync(program)) {
    console.log(`${label}: no ${program}, WebKitGTK figures skipped (tools/bench.d/lib/hooks-build.sh builds it)`);
    return null;
  }
  const caseFile = join(work, "case.js");
  writeFileSync(caseFile, `${bundle}\n${caseBody}`);
  const output = execFileSync(join(repo, "tests/e2e/run-case.sh"), [program, caseFile], { encoding: "utf8", env: { ...process.env, VINTRA_TEST_TIMEOUT: "600" } });
  return JSON.parse(output.slice(output.indexOf("{"))).figures;
}
