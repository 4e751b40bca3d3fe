/**
 * What the project-codec worker does with its one request. Kept apart from
 * the worker script so the page's fallback and the tests run the very same code.
 */

import type { Project } from "./document";
import { parseProject, parseProjectUtf8, serializeProject, serializeProjectUtf8 } from "./project-format";
import type { WorkerJobOutput } from "../workers/protocol";

export const PROJECT_CODEC_FAILURE = "Project processing failed";

export type ProjectCodecRequest =
  | { operation: "serialize"; doc: Project }
  | { operation: "serializeBytes"; doc: Project }
  | { operation: "parse"; content: string }
  | { operation: "parseBytes"; bytes: Uint8Array };

function celBuffers(doc: Project): ArrayBuffer[] {
  return doc.frames.flatMap((frame) => frame.cels.map((cel) => cel.buffer as ArrayBuffer));
}

function documentOutput(doc: Project): WorkerJobOutput<Project> {
  return { result: doc, transfer: celBuffers(doc) };
}

export function runProjectCodecJob(request: unknown): WorkerJobOutput<string | Uint8Array | Project> {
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
    default:
      // The page never sends another operation.
      throw new Error(PROJECT_CODEC_FAILURE);
  }
}
