/**
 * Files for other tools: the exchange project ("piskel") and the ZIP of frame
 * PNGs ("zip"). This module checks the options and makes the document the
 * host should write (layers kept, flattened, or made plain one by one) as a
 * project text, in the page or the compat-export worker; compat-export.ts
 * sends it to the host.
 */
import { blendPixel } from "../model/blend";
import { compositeFrame } from "../model/composite";
import type { Project } from "../model/document";
import { serializeProjectUtf8 } from "../model/project-format";
import type { WorkerJobOutput } from "../workers/protocol";

export type CompatFormat = "piskel" | "zip";
export type PiskelMode = "layers" | "flatten";

export interface CompatExportOptions {
  piskelMode: PiskelMode;
  piskelFps: number;
  zipSplitLayers: boolean;
  zipUseLayerNames: boolean;
  zipPrefix: string;
}

export const MIN_PISKEL_FPS = 0.1;
export const MAX_PISKEL_FPS = 100;
export const MAX_ZIP_POSITIONS = 254;
export const MAX_ZIP_SCALE = 8;
/** Output pixels of one frame ZIP, over all entries. */
export const MAX_ZIP_PIXELS = 8_388_608;
export const MAX_ZIP_PREFIX_LENGTH = 80;
export const COMPAT_EXPORT_FAILED = "compatExportFailed";

const isNormal = (mode: string | undefined) => (mode ?? "normal") === "normal";

export function allBlendNormal(doc: Project): boolean {
  return doc.layers.every((layer) => isNormal(layer.blendMode));
}

function celHasPartialAlpha(cel: Uint32Array): boolean {
  for (let i = 0; i < cel.length; i++) {
    const alpha = cel[i] & 0xff;
    if (alpha !== 0 && alpha !== 255) return true;
  }
  return false;
}

/** Whether the chosen mode would hand other editors semi-transparent pixels. */
export function hasPartialAlpha(doc: Project, mode: PiskelMode): boolean {
  return doc.layers.some((layer, index) => {
    if (mode === "flatten") {
      if (!layer.visible) return false;
      if (layer.opacity > 0 && layer.opacity < 1) return true;
    }
    return doc.frames.some((frame) => celHasPartialAlpha(frame.cels[index]));
  });
}

function isIntegerIn(value: unknown, low: number, high: number): boolean {
  return typeof value === "number" && Number.isInteger(value) && value >= low && value <= high;
}

/** Throws the message key of the first rule the export breaks. */
export function validateCompatExport(doc: Project, format: CompatFormat, indices: readonly number[], options: CompatExportOptions, scale: number): void {
  if (format === "piskel") {
    const { piskelMode, piskelFps } = options;
    if ((piskelMode !== "layers" && piskelMode !== "flatten") || !Number.isFinite(piskelFps) || piskelFps < MIN_PISKEL_FPS || piskelFps > MAX_PISKEL_FPS) {
      throw new Error("compatExportInvalid");
    }
    if (piskelMode === "layers" && !allBlendNormal(doc)) throw new Error("piskelBlendUnsupported");
    return;
  }
  const valid =
    indices.length >= 1 &&
    indices.length <= MAX_ZIP_POSITIONS &&
    indices.every((index) => isIntegerIn(index, 0, doc.frames.length - 1)) &&
    isIntegerIn(scale, 1, MAX_ZIP_SCALE) &&
    typeof options.zipSplitLayers === "boolean" &&
    typeof options.zipUseLayerNames === "boolean" &&
    typeof options.zipPrefix === "string" &&
    options.zipPrefix.length <= MAX_ZIP_PREFIX_LENGTH;
  if (!valid) throw new Error("compatExportInvalid");
  const layers = options.zipSplitLayers ? doc.layers.length : 1;
  if (doc.width * doc.height * indices.length * scale * scale * layers > MAX_ZIP_PIXELS) throw new Error("compatExportLimit");
}

/** The document the host writes for the format and options. */
export function transformForCompatExport(doc: Project, format: CompatFormat, options: CompatExportOptions): Project {
  if (format === "piskel" && options.piskelMode === "layers") return doc;
  const { tags: _tags, ...rest } = doc;
  if (format === "zip" && options.zipSplitLayers) {
    return {
      ...rest,
      layers: doc.layers.map((layer) => ({ id: layer.id, name: layer.name, visible: true, locked: false, opacity: 1, blendMode: "normal" })),
      frames: doc.frames.map((frame) => ({
        id: frame.id,
        durationMs: frame.durationMs,
        cels: frame.cels.map((cel, index) => {
          const layer = doc.layers[index];
          const out = new Uint32Array(cel.length);
          if (!layer.visible || layer.opacity === 0) return out;
          for (let i = 0; i < cel.length; i++) if (cel[i] & 0xff) out[i] = blendPixel(0, cel[i], layer.opacity);
          return out;
        }),
      })),
    };
  }
  return {
    ...rest,
    layers: [{ id: "composite", name: "Composite", visible: true, locked: false, opacity: 1, blendMode: "normal" }],
    frames: doc.frames.map((frame, index) => ({ id: frame.id, durationMs: frame.durationMs, cels: [compositeFrame(doc, index)] })),
  };
}

/** UTF-8 bytes of the project text of the transformed document. */
export function encodeCompatExport(doc: Project, format: CompatFormat, options: CompatExportOptions): Uint8Array {
  return serializeProjectUtf8(transformForCompatExport(doc, format, options));
}

export interface CompatExportRequest {
  doc: Project;
  format: CompatFormat;
  options: CompatExportOptions;
}

/** The worker's job, also run on the page for small documents. */
export function runCompatExportJob(request: unknown): WorkerJobOutput<Uint8Array> {
  const { doc, format, options } = request as CompatExportRequest;
  const bytes = encodeCompatExport(doc, format, options);
  return { result: bytes, transfer: [bytes.buffer as ArrayBuffer] };
}

