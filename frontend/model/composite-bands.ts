/**
 * A frame's composite cut into bands of whole rows, so several workers can
 * blend one frame at once. Every pixel of a composite depends only on the
 * pixels at its own index, so a band blended on its own holds exactly the
 * rows of `compositeFrame`'s result, bit for bit.
 *
 * A band request carries copies of its rows of every blended cel, made when
 * the request is cut: the page may go on editing the cels while the workers
 * blend.
 */

import { blendCels, type BlendedCel } from "./composite";
import type { WorkerJobOutput } from "../workers/protocol";

export interface CompositeBandRequest {
  operation: "compositeBand";
  /** Pixels in the band: its rows times the frame's width. */
  size: number;
  cels: BlendedCel[];
}

export function isCompositeBandRequest(request: unknown): request is CompositeBandRequest {
  return typeof request === "object" && request !== null && (request as { operation?: unknown }).operation === "compositeBand";
}

/** The band request's rows blended over empty pixels; the result's buffer goes back by transfer. */
export function compositeBand(request: CompositeBandRequest): WorkerJobOutput<Uint32Array> {
  const band = blendCels(new Uint32Array(request.size), request.cels);
  return { result: band, transfer: [band.buffer as ArrayBuffer] };
}

export interface CutBand {
  request: CompositeBandRequest;
  /** The copied rows' buffers, handed over with the request. */
  transfer: ArrayBuffer[];
}

/**
 * Where `count` bands of nearly equal height start and end in a frame of
 * `width` x `height` pixels, top to bottom, as pixel indices [from, to);
 * fewer bands when the frame has fewer rows.
 */
export function bandBounds(width: number, height: number, count: number): [from: number, to: number][] {
  const bands = Math.max(1, Math.min(count, height));
  return Array.from({ length: bands }, (_, band) => [Math.floor((band * height) / bands) * width, Math.floor(((band + 1) * height) / bands) * width]);
}

/** The request for the pixels [from, to) of a frame whose composite blends `cels`. */
export function cutBand(cels: readonly BlendedCel[], from: number, to: number): CutBand {
  const rows = cels.map((cel) => ({ ...cel, pixels: cel.pixels.slice(from, to) }));
  return { request: { operation: "compositeBand", size: to - from, cels: rows }, transfer: rows.map((cel) => cel.pixels.buffer as ArrayBuffer) };
}
