/**
 * Test-only page for the browser tests and benchmarks of pixelisation: the
 * real worker, the browser's own resampling and the dialog on a source the
 * page keeps itself (as without the desktop host), driven through
 * `window.pixelize`.
 */
import { createRoot } from "react-dom/client";
import { setupI18n } from "../../i18n";
import { PixelizeDialog } from "../../import/PixelizeDialog";
import type { PixelSource } from "../../import/pixel-source";
import type { PixelizeOptions, PixelizeResult } from "../../import/pixelize";
import { runPixelize } from "../../import/run-pixelize";
import type { Raster } from "../../import/raster";
import "../../styles/app.css";

setupI18n("en");

/** Smooth ramps with fine grain: a photo's worth of distinct colours. */
function photo(width: number, height: number): Raster {
  const pixels = new Uint32Array(width * height);
  let grain = 12345;
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      grain = (grain * 1103515245 + 12345) >>> 0;
      const noise = ((grain >>> 16) & 15) - 8;
      const r = Math.min(255, Math.max(0, Math.floor((x * 255) / width) + noise));
      const g = Math.min(255, Math.max(0, Math.floor((y * 255) / height) + noise));
      const b = Math.min(255, Math.max(0, Math.floor(((x + y) * 127) / (width + height)) + 64 + noise));
      pixels[y * width + x] = ((r << 24) | (g << 16) | (b << 8) | 255) >>> 0;
    }
  }
  return { name: "photo", width, height, pixels };
}

const root = createRoot(document.getElementById("root")!);

const pixelize = {
  confirmed: null as Raster | null,
  closed: 0,

  /** Runs in the worker and answers what the page can compare: size, colours and a few pixels. */
  async run(image: Raster, options: PixelizeOptions, resize: boolean) {
    const result = await runPixelize(image, options, resize);
    return { width: result.image.width, height: result.image.height, colors: result.colors, pixels: Array.from(result.image.pixels.slice(0, 8)) };
  },

  /** Milliseconds of one run on a photo of that size, from the call to the result on the page. */
  async time(size: number, options: Partial<PixelizeOptions>): Promise<{ ms: number; colors: number }> {
    const image = photo(size, size);
    const start = performance.now();
    const result: PixelizeResult = await runPixelize(image, { width: size, height: size, method: "smooth", colors: 256, palette: null, dither: true, ...options }, false);
    return { ms: performance.now() - start, colors: result.colors };
  },

  /** A run aborted right after it started. */
  async aborted(): Promise<string> {
    const controller = new AbortController();
    const running = runPixelize(photo(512, 512), { width: 512, height: 512, method: "smooth", colors: 64, palette: null, dither: false }, false, controller.signal);
    controller.abort();
    return running.then(
      () => "finished",
      (error: unknown) => (error as Error).name,
    );
  },

  photo,

  /** The dialog on a photo the page keeps, as a plain browser opens it. */
  showDialog(width: number, height: number, palette: string[]) {
    const image = photo(width, height);
    const source: PixelSource = { name: "photo", width, height, preview: image, browserImage: image };
    pixelize.confirmed = null;
    root.render(
      <PixelizeDialog
        source={source}
        palette={palette}
        onClose={() => {
          pixelize.closed++;
          root.render(null);
        }}
        onConfirm={(result) => {
          pixelize.confirmed = result;
          root.render(null);
        }}
      />,
    );
  },
};

(window as unknown as { pixelize: typeof pixelize }).pixelize = pixelize;
