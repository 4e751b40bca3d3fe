// Builds the stroke-recording bench bundle and runs it in node with the
// collector exposed. Usage: node tools/bench.d/engine-strokes.mjs
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const frontend = resolve(here, "../../frontend");
const require = createRequire(join(frontend, "package.json"));
const work = mkdtempSync(join(tmpdir(), "vintra-stroke-bench-"));

try {
  const { build } = await import(require.resolve("vite"));
  await build({
    configFile: false,
    root: frontend,
    logLevel: "warn",
    build: {
      outDir: work,
      emptyOutDir: false,
      minify: false,
      target: "esnext",
      lib: { entry: join(here, "engine-strokes-entry.ts"), formats: ["es"], fileName: () => "bundle.mjs" },
    },
  });
  const main = join(work, "main.mjs");
  writeFileSync(main, 'const { run } = await import("./bundle.mjs");\nfor (const [name, figure] of Object.entries(run())) console.log(`  ${name}: ${figure}`);\n');
  console.log("engine stroke recording in node, 1024x1024:");
  execFileSync(process.execPath, ["--expose-gc", main], { stdio: "inherit" });
} finally {
  rmSync(work, { recursive: true, force: true });
}
