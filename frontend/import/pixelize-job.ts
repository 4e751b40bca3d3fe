/**
 * What the "pixelize.worker" does with its one request, kept apart from the
 * worker script so the page's fallback and the tests run the very same code.
 */
import { writeRgba } from "../canvas/surface";
import type { WorkerJobOutput } from "../workers/protocol";
import { pixelizeRaster, validatePixelizeOptions, type PixelizeRequest, type PixelizeResult } from "./pixelize";
import { rasterFromRgba, type Raster } from "./raster";

type Canvas = OffscreenCanvas;

function canvas2d(canvas: Canvas): OffscreenCanvasRenderingContext2D {
  const context = canvas.getContext("2d");
  if (!context) throw new Error("Canvas unavailable");
  return context;
}

/** The image drawn onto a canvas of the target size by the browser's own scaler. */
function resampleInBrowser(image: Raster, width: number, height: number, smooth: boolean): Raster {
  const source = new OffscreenCanvas(image.width, image.height);
  const data = new ImageData(image.width, image.height);
  writeRgba(new Uint32Array(data.data.buffer), image.pixels, 0, image.pixels.length);
  canvas2d(source).putImageData(data, 0, 0);
  const target = new OffscreenCanvas(width, height);
  const context = canvas2d(target);
  context.imageSmoothingEnabled = smooth;
  if (smooth) context.imageSmoothingQuality = "high";
  context.drawImage(source, 0, 0, width, height);
  return rasterFromRgba(image.name, width, height, context.getImageData(0, 0, width, height).data);
}

export async function runPixelizeJob(request: unknown): Promise<WorkerJobOutput<PixelizeResult>> {
  const { image, options, resize } = request as PixelizeRequest;
  validatePixelizeOptions(options);
  const sized = resize ? resampleInBrowser(image, options.width, options.height, options.method === "smooth") : image;
  const result = pixelizeRaster(sized, options);
  return { result, transfer: [result.image.pixels.buffer as ArrayBuffer] };
}
