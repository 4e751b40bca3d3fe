// Builds the image import bench bundle, runs its detection figures in
// headless Chromium, then drives the real program (a test-hooks build) with
// it: the sheet is written as a PNG through the program's own encoder, opened
// through Import assets, and sliced by detection, each timed from the click.
// Usage: node tools/bench.d/image-import.mjs <hooks build directory>
import { readFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { repo, withBenchBundle } from "./lib/bench-bundle.mjs";
import { figuresInChromium, figuresInProgram } from "./lib/bench-engines.mjs";

const here = dirname(fileURLToPath(import.meta.url));

function print(engine, figures) {
  if (!figures) return;
  console.log(`image import in ${engine}:`);
  for (const [name, value] of figures) {
    console.log(`  ${name}: ${Object.entries(value).map(([k, v]) => `${k} ${v}`).join(", ")}`);
  }
}

const lib = { entry: join(here, "image-import-entry.ts"), name: "VintraImportBench", formats: ["iife"], fileName: () => "bundle.js" };
await withBenchBundle("import", { lib }, async (work) => {
  const bundle = readFileSync(join(work, "bundle.js"), "utf8");
  print("Chromium", await figuresInChromium("image import", bundle, () => globalThis.VintraImportBench.run()));
  const program = join(resolve(repo, process.argv[2] ?? "build-bench-hooks"), "vintra");
  const caseBody = readFileSync(join(here, "image-import.js"), "utf8");
  print("WebKitGTK (the program's page)", figuresInProgram("image import", program, work, bundle, caseBody));
});
