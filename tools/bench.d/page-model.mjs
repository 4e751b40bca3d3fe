// Builds the page-model bench bundle, then runs it in headless Chromium and,
// when a test-hooks build of the program exists, in its WebKitGTK page.
// Usage: node tools/bench.d/page-model.mjs [hooks build directory]
import { readFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { repo, withBenchBundle } from "./lib/bench-bundle.mjs";
import { figuresInChromium, figuresInProgram } from "./lib/bench-engines.mjs";

const here = dirname(fileURLToPath(import.meta.url));

function print(engine, figures) {
  if (!figures) return;
  console.log(`page model in ${engine}:`);
  for (const [name, { bestMs, medianMs }] of figures) console.log(`  ${name}: best ${bestMs} ms, median ${medianMs} ms`);
}

const lib = { entry: join(here, "page-model-entry.ts"), name: "VintraModelBench", formats: ["iife"], fileName: () => "bundle.js" };
await withBenchBundle("model", { lib }, async (work) => {
  const bundle = readFileSync(join(work, "bundle.js"), "utf8");
  print("Chromium", await figuresInChromium("page model", bundle, () => globalThis.VintraModelBench.run()));
  const hooksBuild = process.argv[2] ? resolve(repo, process.argv[2]) : join(repo, "build-bench-hooks");
  // The editor's composite workers are the project-codec worker it ships: the page may start only its own files.
  const caseBody = [
    'const assets = await testHost("assetTable");',
    'const worker = assets.find((row) => /\\/project-codec\\.worker-[^/]*\\.js$/.test(row.path));',
    'const figures = await VintraModelBench.run(worker && new URL(worker.path, location.href).href);',
    'check("the worker is shipped", worker !== undefined);',
    'return { ...result(), figures };',
    "",
  ].join("\n");
  print("WebKitGTK (the program's page)", figuresInProgram("page model", join(hooksBuild, "vintra"), work, bundle, caseBody));
});
