// Serves test pages of the front end to the browser tests: a build of just
// those pages into a scratch folder behind a static server. The development
// server transforms some hundreds of modules on the first visit, which on a
// loaded machine outlasts any sensible navigation limit; the built pages load
// in a handful of requests, in the same time whatever else the machine does.
import { build, preview } from "vite";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const frontend = resolve(fileURLToPath(new URL("..", import.meta.url)));
const configFile = join(frontend, "vite.config.ts");

/**
 * Builds `pages` (HTML paths relative to frontend/) and serves them.
 * `url(page)` is the address of one of them; `close()` stops the server and
 * removes the build.
 */
export async function serveBuilt(pages) {
  const outDir = mkdtempSync(join(tmpdir(), "vintra-e2e-build-"));
  try {
    await build({
      root: frontend,
      configFile,
      logLevel: "error",
      build: {
        outDir,
        emptyOutDir: true,
        // Unminified: the build is done on every run and stack traces stay readable.
        minify: false,
        reportCompressedSize: false,
        rollupOptions: { input: Object.fromEntries(pages.map((page, i) => [`page${i}`, join(frontend, page)])) },
      },
    });
    const server = await preview({
      root: frontend,
      configFile,
      logLevel: "error",
      build: { outDir },
      preview: { host: "127.0.0.1", port: 0, strictPort: false },
    });
    const { port } = server.httpServer.address();
    return {
      url: (page) => `http://127.0.0.1:${port}/${page.replace(/^\/+/, "")}`,
      close: async () => {
        await server.close().catch(() => undefined);
        rmSync(outDir, { recursive: true, force: true });
      },
    };
  } catch (error) {
    rmSync(outDir, { recursive: true, force: true });
    throw error;
  }
}
