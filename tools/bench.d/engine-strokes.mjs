// Builds the stroke-recording bench bundle and runs it in node with the
// collector exposed. Usage: node tools/bench.d/engine-strokes.mjs
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { withBenchBundle } from "./lib/bench-bundle.mjs";

const here = dirname(fileURLToPath(import.meta.url));

const lib = { entry: join(here, "engine-strokes-entry.ts"), formats: ["es"], fileName: () => "bundle.mjs" };
await withBenchBundle("stroke", { lib, target: "esnext" }, (work) => {
  const main = join(work, "main.mjs");
  writeFileSync(main, 'const { run } = await import("./bundle.mjs");\nfor (const [name, figure] of Object.entries(run())) console.log(`  ${name}: ${figure}`);\n');
  console.log("engine stroke recording in node, 1024x1024:");
  execFileSync(process.execPath, ["--expose-gc", main], { stdio: "inherit" });
});
