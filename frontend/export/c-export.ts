/**
 * The C source export: the text written by c-source.ts, in a new worker from
 * 65,536 exported pixels so that the page stays responsive, then handed to
 * the host's `export_c` (or downloaded outside the desktop host).
 */
import type { Project } from "../model/document";
import { runWorkerJob, workersAvailable } from "../workers/protocol";
import { invoke, isDesktop } from "../host/bridge";
import { downloadBlob } from "../host/commands";
import { C_EXPORT_FAILED, cIdentifier, runCExportJob, validateCExport, type CExportRequest } from "./c-source";

/** Exports of at least this many pixels are written in the worker. */
export const C_WORKER_PIXELS = 65_536;

function createCWorker(): Worker {
  return new Worker(new URL("../workers/c-export.worker.ts", import.meta.url), { type: "module" });
}

export async function runCExport(doc: Project, indices: readonly number[]): Promise<Uint8Array> {
  validateCExport(doc, indices);
  const request: CExportRequest = { doc, indices: [...indices] };
  if (!workersAvailable() || doc.width * doc.height * indices.length < C_WORKER_PIXELS) return runCExportJob(request).result;
  return runWorkerJob<Uint8Array>(createCWorker, request, { failureText: C_EXPORT_FAILED });
}

/** True when written, false when the save dialog was cancelled. */
export async function exportCSource(doc: Project, indices: readonly number[]): Promise<boolean> {
  const bytes = await runCExport(doc, indices);
  const id = cIdentifier(doc.name);
  if (isDesktop) return invoke<boolean>("export_c", { body: bytes, headers: { "x-kadro-export-name": id } });
  downloadBlob(new Blob([bytes as BlobPart], { type: "text/x-c;charset=utf-8" }), `${id}.c`);
  return true;
}
