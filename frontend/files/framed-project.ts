/**
 * Reads the host's answer to an open: a little-endian header length, the
 * header (the file's id and name as JSON), then the project bytes, which are
 * handed on as a view into the answer rather than copied.
 */
import { MAX_PROJECT_BYTES } from "../model/document";

/** Longest header the host writes. */
export const MAX_FRAME_HEADER_BYTES = 4096;
/** Longest file name the page keeps, in UTF-16 code units. */
export const MAX_FILE_NAME_LENGTH = 1024;

export interface FramedProject {
  fileId: number;
  fileName: string;
  /** The project bytes: a view of the answer from just after the header. */
  bytes: Uint8Array;
  [member: string]: unknown;
}

function invalid(): never {
  throw new Error("Invalid project response");
}

/** Null for an empty answer (nothing was opened); otherwise the header's members and the project bytes. */
export function parseFramedProject(reply: Uint8Array): FramedProject | null {
  const length = reply.byteLength;
  if (length === 0) return null;
  if (length < 4 || length > MAX_PROJECT_BYTES + MAX_FRAME_HEADER_BYTES + 4) invalid();
  const n = new DataView(reply.buffer, reply.byteOffset, 4).getUint32(0, true);
  if (n === 0 || n > MAX_FRAME_HEADER_BYTES || n + 4 >= length || length - n - 4 > MAX_PROJECT_BYTES) invalid();
  const text = new TextDecoder("utf-8", { fatal: true }).decode(reply.subarray(4, 4 + n));
  const header: unknown = JSON.parse(text);
  if (typeof header !== "object" || header === null || Array.isArray(header)) invalid();
  const { fileId, fileName } = header as Record<string, unknown>;
  if (!Number.isSafeInteger(fileId) || (fileId as number) < 1) invalid();
  if (typeof fileName !== "string" || fileName.length > MAX_FILE_NAME_LENGTH) invalid();
  return { ...(header as Record<string, unknown>), fileId: fileId as number, fileName, bytes: reply.subarray(4 + n) };
}
