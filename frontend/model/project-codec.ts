/**
 * The page's entry points for writing and reading project texts. Large jobs
 * run in a new project-codec worker so the page stays responsive; below the
 * thresholds, or without worker support, the same code runs on the page.
 */

import { MAX_PROJECT_BYTES, type Project } from "./document";
import { PROJECT_CODEC_FAILURE, celBuffers, runProjectCodecJob, type ProjectCodecRequest } from "./project-codec-job";
import { PARSE_WORKER_THRESHOLD, needsCodecWorker } from "./project-format";
import { runWorkerJob, workersAvailable } from "../workers/protocol";

export function createCodecWorker(): Worker {
  return new Worker(new URL("../workers/project-codec.worker.ts", import.meta.url), { type: "module" });
}

/** Runs one request in a new project-codec worker and resolves with its result. */
export function runProjectCodec<T>(request: ProjectCodecRequest, transfer: Transferable[] = []): Promise<T> {
  return runWorkerJob<T>(createCodecWorker, request, { transfer, failureText: PROJECT_CODEC_FAILURE });
}

/** The same job on the page, with the worker's outcome. */
async function runOnPage<T>(request: ProjectCodecRequest): Promise<T> {
  return runProjectCodecJob(request).result as T;
}

function isSharedBuffer(buffer: ArrayBufferLike): boolean {
  return typeof SharedArrayBuffer !== "undefined" && buffer instanceof SharedArrayBuffer;
}

export interface SerializeOptions {
  /**
   * The document is a copy the caller will not use again (the copy taken for
   * a save or a draft): its pixel buffers are moved to the worker instead of
   * being copied once more on the page, and the caller's cels are empty
   * afterwards, also when the job fails.
   */
  handOver?: boolean;
}

/** UTF-8 bytes of the version-5 project text. The caller's document is left untouched unless handed over. */
export function serializeProjectBytes(doc: Project, options: SerializeOptions = {}): Promise<Uint8Array> {
  const request: ProjectCodecRequest = { operation: "serializeBytes", doc };
  if (!workersAvailable() || !needsCodecWorker(doc)) return runOnPage(request);
  return runProjectCodec(request, options.handOver ? celBuffers(doc) : []);
}

/** The version-5 project text. */
export function serializeProjectText(doc: Project): Promise<string> {
  const request: ProjectCodecRequest = { operation: "serialize", doc };
  return workersAvailable() && needsCodecWorker(doc) ? runProjectCodec(request) : runOnPage(request);
}

/**
 * A new document from UTF-8 project bytes. From the parse threshold the
 * bytes' whole buffer is handed to the worker: the caller's view is unusable
 * afterwards, also when the job fails.
 */
export async function parseProjectBytes(bytes: Uint8Array): Promise<Project> {
  if (bytes.byteLength > MAX_PROJECT_BYTES) throw new Error("Project too large");
  const request: ProjectCodecRequest = { operation: "parseBytes", bytes };
  if (workersAvailable() && bytes.byteLength >= PARSE_WORKER_THRESHOLD && !isSharedBuffer(bytes.buffer)) {
    return runProjectCodec(request, [bytes.buffer as ArrayBuffer]);
  }
  return runOnPage(request);
}

/** A new document from a project text. */
export async function parseProjectText(text: string): Promise<Project> {
  if (text.length > MAX_PROJECT_BYTES) throw new Error("Project too large");
  const request: ProjectCodecRequest = { operation: "parse", content: text };
  return workersAvailable() && text.length >= PARSE_WORKER_THRESHOLD ? runProjectCodec(request) : runOnPage(request);
}
