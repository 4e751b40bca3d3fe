/**
 * What the project-codec worker does with its requests. Kept apart from
 * the worker script so the page's fallback and the tests run the very same code.
 *
 * The page also keeps a few of these workers running to blend bands of large
 * composites (`compositeBand`), one request after another.
 */

import { compositeBand, type CompositeBandRequest } from "./composite-bands";
import type { Project } from "./document";
import { parseProject, parseProjectUtf8, serializeProject, serializeProjectUtf8 } from "./project-format";
import type { WorkerJobOutput } from "../workers/protocol";

export const PROJECT_CODEC_FAILURE = "Project processing failed";

export type ProjectCodecRequest =
  | { operation: "serialize"; doc: Project }
  | { operation: "serializeBytes"; doc: Project }
  | { operation: "parse"; content: string }
  | { operation: "parseBytes"; bytes: Uint8Array }
  | CompositeBandRequest;

/** Each cel's buffer once, for a transfer list (which refuses a buffer twice, or a shared one). */
export function celBuffers(doc: Project): ArrayBuffer[] {
  const buffers = new Set<ArrayBuffer>();
  for (const frame of doc.frames) {
    for (const cel of frame.cels) {
      if (typeof SharedArrayBuffer !== "undefined" && cel.buffer instanceof SharedArrayBuffer) continue;
      buffers.add(cel.buffer as ArrayBuffer);
    }
  }
  return [...buffers];
}

function documentOutput(doc: Project): WorkerJobOutput<Project> {
  return { result: doc, transfer: celBuffers(doc) };
}

export function runProjectCodecJob(request: unknown): WorkerJobOutput<string | Uint8Array | Uint32Array | Project> {
  const job = request as ProjectCodecRequest;
  switch (job?.operation) {
    case "serialize":
      return { result: serializeProject(job.doc) };
    case "serializeBytes": {
      const bytes = serializeProjectUtf8(job.doc);
      return { result: bytes, transfer: [bytes.buffer] };
    }
    case "parse":
      return documentOutput(parseProject(job.content));
    case "parseBytes":
      return documentOutput(parseProjectUtf8(job.bytes));
    case "compositeBand":
      return compositeBand(job);
    default:
      // The page never sends another operation.
      throw new Error(PROJECT_CODEC_FAILURE);
  }
}
