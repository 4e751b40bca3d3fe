// Builds a page benchmark's entry with the frontend's own Vite into a scratch
// folder, so a benchmark measures the same code the editor ships, then hands
// the folder to the benchmark and removes it afterwards.
import { mkdtempSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

export const repo = resolve(dirname(fileURLToPath(import.meta.url)), "../../..");
export const frontend = join(repo, "frontend");
export const frontendRequire = createRequire(join(frontend, "package.json"));

/**
 * `options` are Vite's build options for the bundle (`lib` with its entry,
 * formats and file name; a `target` where the default is not wanted); `use`
 * gets the scratch folder holding the bundle.
 */
export async function withBenchBundle(name, options, use) {
  const work = mkdtempSync(join(tmpdir(), `vintra-${name}-bench-`));
  try {
    const { build } = await import(frontendRequire.resolve("vite"));
    await build({
      configFile: false,
      root: frontend,
      logLevel: "warn",
      build: { outDir: work, emptyOutDir: false, minify: false, ...options },
    });
    await use(work);
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}
