// Reference images measured in the program's own page through the page's own
// client: opening a 4096 x 4096 photo (read, decode, preview, answer, preview
// raster) and one option change of the pixelisation dialog, a smooth resize
// to 1024 x 1024 from the call to the raster. Baseline from the same run: the
// same round trip for a 1 x 1 resize, the channel and little else. Bundled by
// pixel-source.mjs.
import { openPixelSource, resizePixelSource, type PixelSource } from "../../frontend/import/pixel-source";
import type { PixelizeMethod } from "../../frontend/import/pixelize";

type QueueAnswers = (paths: string[]) => Promise<unknown>;

async function medianMs(runs: number, body: () => Promise<unknown>): Promise<number> {
  const times: number[] = [];
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    await body();
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  return Math.round(times[Math.floor(times.length / 2)]);
}

export async function run(queueAnswers: QueueAnswers, photo: string): Promise<Record<string, number>> {
  let source: PixelSource | null = null;
  const open = await medianMs(5, async () => {
    await queueAnswers([photo]);
    source = await openPixelSource();
  });
  if (source === null || (source as PixelSource).width !== 4096) throw new Error("the photo did not open");
  const opened: PixelSource = source;
  const resize = (size: number, method: PixelizeMethod) =>
    medianMs(7, () => resizePixelSource(opened, { width: size, height: size, method, colors: 16, palette: null, dither: false }));
  return {
    open4096JpegMs: open,
    smoothResize1024Ms: await resize(1024, "smooth"),
    nearestResize1024Ms: await resize(1024, "nearest"),
    baselineResize1x1Ms: await resize(1, "smooth"),
  };
}
