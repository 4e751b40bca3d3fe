/**
 * The exchange-project and frame-ZIP export: the checked, transformed
 * document as a project text (compat-transform.ts), written in a new worker
 * from 65,536 pixel cells so that the page stays responsive, then sent as the
 * raw body of `export_compatible` with the options in headers; the host
 * checks it all again, asks where and writes the file.
 */
import { documentCells, type Project } from "../model/document";
import { runWorkerJob, workersAvailable } from "../workers/protocol";
import { invoke, isDesktop } from "../host/bridge";
import {
  COMPAT_EXPORT_FAILED,
  runCompatExportJob,
  validateCompatExport,
  type CompatExportOptions,
  type CompatExportRequest,
  type CompatFormat,
} from "./compat-transform";

/** Documents of at least this many pixel cells are written in the worker. */
export const COMPAT_WORKER_CELLS = 65_536;

function createCompatWorker(): Worker {
  return new Worker(new URL("../workers/compat-export.worker.ts", import.meta.url), { type: "module" });
}

export async function runCompatExport(doc: Project, format: CompatFormat, options: CompatExportOptions): Promise<Uint8Array> {
  const request: CompatExportRequest = { doc, format, options };
  if (!workersAvailable() || documentCells(doc) < COMPAT_WORKER_CELLS) return runCompatExportJob(request).result;
  return runWorkerJob<Uint8Array>(createCompatWorker, request, { failureText: COMPAT_EXPORT_FAILED });
}

/** True when written, false when the save dialog was cancelled. */
export async function exportCompatible(
  doc: Project,
  format: CompatFormat,
  indices: readonly number[],
  options: CompatExportOptions,
  scale: number,
): Promise<boolean> {
  if (!isDesktop) throw new Error("compatDesktopOnly");
  validateCompatExport(doc, format, indices, options, scale);
  const positions = format === "piskel" ? doc.frames.map((_, index) => index) : indices;
  const body = await runCompatExport(doc, format, options);
  return invoke<boolean>("export_compatible", {
    body,
    headers: {
      "x-kadro-export-format": format,
      "x-kadro-export-fps": String(options.piskelFps),
      "x-kadro-export-scale": String(scale),
      "x-kadro-export-split": options.zipSplitLayers ? "true" : "false",
      "x-kadro-export-names": options.zipUseLayerNames ? "true" : "false",
      "x-kadro-export-prefix": encodeURIComponent(options.zipPrefix),
      "x-kadro-export-indices": positions.join(","),
    },
  });
}
