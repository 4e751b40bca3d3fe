/// <reference types="vitest/config" />
import { defineConfig, type Plugin } from "vite";
import react from "@vitejs/plugin-react";
import { readFileSync } from "node:fs";
import { resolve } from "node:path";

// The icon set's licence goes out with the program, served only when asked for.
// It is taken from the installed package, so it always matches what is bundled.
function iconSetLicence(): Plugin {
  return {
    name: "vintra-icon-set-licence",
    apply: "build",
    generateBundle() {
      this.emitFile({
        type: "asset",
        fileName: "licenses/lucide.txt",
        source: readFileSync(resolve(import.meta.dirname, "node_modules/lucide-react/LICENSE")),
      });
    },
  };
}

// Two pages: the editor and the detached animation preview. Workers are
// emitted as ES modules so they can import the same model modules as the page.
// public/ holds the pages' icon, copied as it is.
export default defineConfig({
  root: import.meta.dirname,
  base: "./",
  plugins: [react(), iconSetLicence()],
  build: {
    outDir: process.env.VINTRA_FRONTEND_OUT ?? resolve(import.meta.dirname, "dist"),
    emptyOutDir: true,
    modulePreload: { polyfill: false },
    assetsInlineLimit: 0,
    cssCodeSplit: false,
    rolldownOptions: {
      input: {
        main: resolve(import.meta.dirname, "index.html"),
        preview: resolve(import.meta.dirname, "preview.html"),
      },
      output: {
        // Build-assigned names hold letters and digits only.
        hashCharacters: "base36",
        // The pages' shared code is one chunk, and their one stylesheet one file, both named "styles".
        chunkFileNames: (chunk) => (chunk.isDynamicEntry ? "assets/[name]-[hash].js" : "assets/styles-[hash].js"),
        assetFileNames: (asset) => (asset.names.some((name) => name.endsWith(".css")) ? "assets/styles-[hash][extname]" : "assets/[name]-[hash][extname]"),
      },
    },
  },
  worker: { format: "es", rolldownOptions: { output: { hashCharacters: "base36" } } },
  test: {
    include: ["**/*.test.ts", "**/*.test.tsx"],
    exclude: ["node_modules/**", "dist/**", "e2e/**"],
    // The page model's benchmarks; e2e/ holds browser benchmark scripts that
    // tools/bench.d runs in Chromium, not Vitest suites.
    benchmark: {
      include: ["**/*.bench.ts"],
      exclude: ["node_modules/**", "dist/**", "e2e/**"],
    },
    environment: "node",
    // Some cases build documents at the size limits; a loaded 2-core machine needs the headroom.
    testTimeout: 60_000,
  },
});
