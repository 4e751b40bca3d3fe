/**
 * The chosen frames as C source: one uint32_t array per frame holding the
 * visible composite, with alpha in the top byte (0xAABBGGRR, the order of
 * little-endian RGBA bytes in memory), the frame durations and three size
 * macros. This module writes it (in the page or the C-export worker); the
 * host only checks its shape and writes the file (c-export.ts).
 *
 * The text is written as UTF-8 bytes straight into one buffer of its exact
 * size: the largest export is some 54 MB of text, which as JavaScript strings
 * would cost several times that.
 */
import { compositeFrame } from "../model/composite";
import { MAX_CANVAS_SIZE, MAX_DOCUMENT_PIXELS, type Project } from "../model/document";
import type { WorkerJobOutput } from "../workers/protocol";

export const MAX_C_EXPORT_FRAMES = 254;
export const C_EXPORT_FAILED = "cExportFailed";
const SLUG_LENGTH = 48;

/** The C name of a document: "kadro_" and its name reduced to ASCII letters, digits and "_". */
export function cIdentifier(name: string): string {
  const slug = name
    .normalize("NFKD")
    .replace(/[^A-Za-z0-9_]/g, "_")
    .replace(/_+/g, "_")
    .replace(/^_/, "")
    .replace(/_$/, "")
    .slice(0, SLUG_LENGTH)
    .toLowerCase();
  return slug === "" ? "kadro_sprite" : `kadro_${slug}`;
}

const isWhole = (value: unknown, low: number, high: number) => typeof value === "number" && Number.isInteger(value) && value >= low && value <= high;

export function validateCExport(doc: Project, indices: readonly number[]): void {
  const valid =
    isWhole(doc.width, 1, MAX_CANVAS_SIZE) &&
    isWhole(doc.height, 1, MAX_CANVAS_SIZE) &&
    indices.length >= 1 &&
    indices.length <= MAX_C_EXPORT_FRAMES &&
    indices.every((index) => isWhole(index, 0, doc.frames.length - 1));
  if (!valid) throw new Error("cExportInvalid");
  if (doc.width * doc.height * indices.length > MAX_DOCUMENT_PIXELS) throw new Error("cExportLimit");
}

const HEX = new TextEncoder().encode("0123456789abcdef");
const ascii = (text: string) => new TextEncoder().encode(text);

/** Pixel text: "0x", eight digits, "u". */
const PIXEL_BYTES = 11;
const SEPARATOR = ascii(", ");
const ROW_INDENT = ascii("    ");

/** The C text as UTF-8 bytes. */
export function writeCSourceBytes(doc: Project, indices: readonly number[]): Uint8Array {
  validateCExport(doc, indices);
  const id = cIdentifier(doc.name);
  const macro = id.toUpperCase();
  const { width, height } = doc;
  const count = indices.length;
  const head = ascii(
    "/* Kadro C export: 0xAABBGGRR, row-major visible composites. */\n" +
      "#include <stdint.h>\n\n" +
      `#define ${macro}_FRAME_COUNT ${count}\n` +
      `#define ${macro}_FRAME_WIDTH ${width}\n` +
      `#define ${macro}_FRAME_HEIGHT ${height}\n\n` +
      `static const uint32_t ${id}_duration_ms[${count}] = { ${indices.map((index) => `${doc.frames[index].durationMs}u`).join(", ")} };\n\n` +
      `static const uint32_t ${id}_data[${count}][${width * height}] = {\n`,
  );
  const tail = ascii("};\n");
  // "    " + pixels joined by ", " + "," on all but the last row + "\n".
  const rowBytes = ROW_INDENT.length + width * PIXEL_BYTES + (width - 1) * SEPARATOR.length + 1;
  const frameBytes = 4 /* "  {\n" */ + height * rowBytes + (height - 1) /* row commas */ + 4 /* "  }\n" */;
  const length = head.length + count * frameBytes + (count - 1) /* frame commas */ + tail.length;

  const out = new Uint8Array(length);
  out.set(head);
  let at = head.length;
  const put = (bytes: Uint8Array) => {
    out.set(bytes, at);
    at += bytes.length;
  };
  const hexByte = (value: number) => {
    out[at++] = HEX[value >>> 4];
    out[at++] = HEX[value & 15];
  };
  indices.forEach((index, position) => {
    const pixels = compositeFrame(doc, index);
    put(ascii("  {\n"));
    for (let y = 0; y < height; y++) {
      put(ROW_INDENT);
      for (let x = 0; x < width; x++) {
        if (x > 0) put(SEPARATOR);
        const pixel = pixels[y * width + x];
        out[at++] = 0x30; // 0
        out[at++] = 0x78; // x
        hexByte(pixel & 0xff);
        hexByte((pixel >>> 8) & 0xff);
        hexByte((pixel >>> 16) & 0xff);
        hexByte(pixel >>> 24);
        out[at++] = 0x75; // u
      }
      if (y < height - 1) out[at++] = 0x2c;
      out[at++] = 0x0a;
    }
    put(ascii(position < count - 1 ? "  },\n" : "  }\n"));
  });
  put(tail);
  return out;
}

/** The C text. */
export function writeCSource(doc: Project, indices: readonly number[]): string {
  return new TextDecoder().decode(writeCSourceBytes(doc, indices));
}

export interface CExportRequest {
  doc: Project;
  indices: number[];
}

/** The worker's job, also run on the page for small exports. */
export function runCExportJob(request: unknown): WorkerJobOutput<Uint8Array> {
  const { doc, indices } = request as CExportRequest;
  const bytes = writeCSourceBytes(doc, indices);
  return { result: bytes, transfer: [bytes.buffer as ArrayBuffer] };
}

