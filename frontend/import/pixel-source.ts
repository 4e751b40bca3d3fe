/**
 * The page's side of reference images (pixel sources). On the desktop the
 * host decodes the image once and keeps it; the page holds only its id, a
 * small preview and its size, and asks for resampled copies. In a plain
 * browser the page keeps the decoded image itself and the pixelisation
 * worker resamples it.
 */
import { isDesktop, openPngImage } from "../host/commands";
import { invoke, invokeForResponse } from "../host/bridge";
import { readRgbaImageAnswer } from "../host/rgba-answer";
import { MAX_CANVAS_SIZE } from "../model/document";
import { validatePixelizeOptions, type PixelizeOptions } from "./pixelize";
import { rasterFromRgba, type Raster } from "./raster";

export const PIXEL_SOURCE_EXPIRED = "pixelSourceExpired";

export interface PixelSource {
  /** The host's id of the held image; none in the browser. */
  id?: number;
  name: string;
  /** Size of the full image. */
  width: number;
  height: number;
  /** At most 512 pixels a side on the desktop; the whole image in the browser. */
  preview: Raster;
  /** The whole image, kept by the page when there is no host to keep it. */
  browserImage?: Raster;
}

interface RgbaAnswer {
  width: number;
  height: number;
  rgba: number[];
}

interface PixelSourceInfo {
  id: number;
  name: string;
  width: number;
  height: number;
  preview: RgbaAnswer;
}

/** Opens a reference image; null when the user cancels. */
export async function openPixelSource(): Promise<PixelSource | null> {
  if (isDesktop) {
    const info = await invoke<PixelSourceInfo | null>("open_pixel_source");
    if (info === null) return null;
    const { id, name, width, height, preview } = info;
    return { id, name, width, height, preview: rasterFromRgba(name, preview.width, preview.height, preview.rgba) };
  }
  const image = await openPngImage();
  if (image === null) return null;
  return { name: image.name, width: image.width, height: image.height, preview: image, browserImage: image };
}

/**
 * The source at the options' size. On the desktop the host resamples it; in
 * the browser the full image comes back as it is, for the worker to resample.
 */
export async function resizePixelSource(source: PixelSource, options: PixelizeOptions): Promise<Raster> {
  validatePixelizeOptions(options);
  if (source.id === undefined) {
    if (!source.browserImage) throw new Error(PIXEL_SOURCE_EXPIRED);
    return source.browserImage;
  }
  const { width, height, method } = options;
  // Up to 4 million numbers: read as the answer arrives rather than parsed into a list.
  const answer = await readRgbaImageAnswer(await invokeForResponse("resize_pixel_source", { id: source.id, width, height, method }));
  if (answer === null) throw new Error("Invalid RGBA image");
  return rasterFromRgba(source.name, answer.width, answer.height, answer.rgba);
}

/** Lets the host drop the held image; nothing to do in the browser. */
export async function releasePixelSource(source: PixelSource): Promise<void> {
  if (source.id === undefined) return;
  await invoke("release_pixel_source", { id: source.id });
}

export type FitAxis = "width" | "height";

/**
 * The size that keeps the source's aspect ratio with `target` on the given
 * side, shrunk further if needed so neither side passes 1024.
 */
export function fitPixelSize(sourceWidth: number, sourceHeight: number, target: number, axis: FitAxis): { width: number; height: number } {
  const n = Math.min(target / (axis === "width" ? sourceWidth : sourceHeight), MAX_CANVAS_SIZE / sourceWidth, MAX_CANVAS_SIZE / sourceHeight);
  return { width: Math.max(1, Math.round(sourceWidth * n)), height: Math.max(1, Math.round(sourceHeight * n)) };
}
