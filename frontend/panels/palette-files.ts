/**
 * Palette files in four text formats: GIMP (.gpl), the editor's own JSON
 * (.json, format "kadro-palette"), JASC-PAL (.pal) and Paint.NET (.txt).
 *
 * The page does all reading and writing; the host only picks the file and
 * moves the text. Readers are strict about structure (a line they cannot read
 * refuses the file) but forgiving about what other programs add around it:
 * byte order marks, CR LF, comments, colour names after the numbers.
 */
import { truncateCodeUnits } from "../model/text";
import { MAX_PALETTE_COLORS, MAX_PALETTE_NAME_LENGTH, normalizePaletteColor } from "./palette-library";

export const MAX_PALETTE_FILE_BYTES = 65_536;
export const PALETTE_FILE_FORMATS = ["gpl", "json", "pal", "txt"] as const;
export type PaletteFileFormat = (typeof PALETTE_FILE_FORMATS)[number];

/** The three failures the manager shows as they are. */
export type PaletteFileFailure = "paletteFileLimit" | "paletteFileInvalid" | "paletteFileColorsLimit";

export interface ParsedPaletteFile {
  name: string;
  colors: string[];
  duplicates: number;
  /** Paint.NET colours whose alpha was not FF; present only when above 0. */
  discardedAlpha?: number;
}

export interface PaletteForFile {
  name: string;
  colors: readonly string[];
}

const fail = (key: PaletteFileFailure): never => {
  throw new Error(key);
};

/** UTF-8 length of a text, stopping early once it passes `limit`. */
function utf8LengthAbove(text: string, limit: number): boolean {
  // Every code unit takes at least one byte.
  if (text.length > limit) return true;
  let bytes = 0;
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i);
    if (unit < 0x80) bytes += 1;
    else if (unit < 0x800) bytes += 2;
    else if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < text.length && (text.charCodeAt(i + 1) & 0xfc00) === 0xdc00) {
      bytes += 4;
      i++;
    } else bytes += 3;
    if (bytes > limit) return true;
  }
  return false;
}

function lines(text: string): string[] {
  return text.replace(/\r\n?/g, "\n").split("\n");
}

function tripleHex(red: string, green: string, blue: string): string {
  const channels = [red, green, blue].map(Number);
  if (channels.some((channel) => !(channel <= 255))) fail("paletteFileInvalid");
  return "#" + channels.map((channel) => channel.toString(16).padStart(2, "0")).join("");
}

interface FileColors {
  colors: string[];
  name?: string;
  discardedAlpha?: number;
}

function readJson(text: string): FileColors {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return fail("paletteFileInvalid");
  }
  if (typeof value !== "object" || value === null || Array.isArray(value)) return fail("paletteFileInvalid");
  const record = value as Record<string, unknown>;
  if (record.format !== "kadro-palette" || record.version !== 1 || typeof record.name !== "string" || !Array.isArray(record.colors)) {
    return fail("paletteFileInvalid");
  }
  const colors = record.colors.map((color) => {
    try {
      return normalizePaletteColor(color);
    } catch {
      return fail("paletteFileInvalid");
    }
  });
  return { colors, name: record.name };
}

const PAL_COLOR_LINE = /^(\d{1,3})\s+(\d{1,3})\s+(\d{1,3})(?:\s.*)?$/;

function readJascPal(text: string): FileColors {
  const kept = lines(text)
    .map((line) => line.trim())
    .filter((line) => line !== "" && !line.startsWith("#") && !line.startsWith(";"));
  let colorLines = kept;
  if (kept[0] === "JASC-PAL") {
    if (kept[1] !== "0100" || !/^\d+$/.test(kept[2] ?? "")) fail("paletteFileInvalid");
    const count = Number(kept[2]);
    if (count < 1 || count > MAX_PALETTE_COLORS || kept.length - 3 !== count) fail("paletteFileInvalid");
    colorLines = kept.slice(3);
  }
  const colors = colorLines.map((line) => {
    const match = PAL_COLOR_LINE.exec(line);
    return match ? tripleHex(match[1], match[2], match[3]) : fail("paletteFileInvalid");
  });
  return { colors };
}

function readPaintNet(text: string): FileColors {
  const colors: string[] = [];
  let discardedAlpha = 0;
  for (const raw of lines(text)) {
    const line = raw.trim();
    if (line === "" || line.startsWith(";") || line.startsWith("//") || /^#(?:\s|$)/.test(line)) continue;
    if (/^[0-9a-fA-F]{8}$/.test(line)) {
      if (line.slice(0, 2).toLowerCase() !== "ff") discardedAlpha++;
      colors.push("#" + line.slice(2).toLowerCase());
    } else if (/^#?[0-9a-fA-F]{6}$/.test(line)) {
      colors.push("#" + line.slice(line.length - 6).toLowerCase());
    } else {
      fail("paletteFileInvalid");
    }
  }
  return { colors, discardedAlpha };
}

const GPL_COLOR_LINE = /^\s*(\d+)\s+(\d+)\s+(\d+)(?:\s.*)?$/;

function readGpl(text: string): FileColors {
  const all = lines(text);
  if (all[0] !== "GIMP Palette") fail("paletteFileInvalid");
  let next = 1;
  let name: string | undefined;
  if (all[next]?.startsWith("Name: ")) {
    name = all[next].slice("Name: ".length).trim();
    next++;
    if (all[next]?.startsWith("Columns: ")) {
      const columns = all[next].slice("Columns: ".length).trim();
      if (!/^\d+$/.test(columns) || !(Number(columns) <= 255)) fail("paletteFileInvalid");
      next++;
    }
  }
  const colors: string[] = [];
  for (const line of all.slice(next)) {
    if (line.trim() === "" || line.startsWith("#")) continue;
    const match = GPL_COLOR_LINE.exec(line);
    if (!match) fail("paletteFileInvalid");
    colors.push(tripleHex(match![1], match![2], match![3]));
  }
  return { colors, name };
}

function splitFileName(fileName: string): { base: string; extension: string } {
  const dot = fileName.lastIndexOf(".");
  if (dot < 0) return { base: fileName, extension: fileName.toLowerCase() };
  return { base: fileName.slice(0, dot), extension: fileName.slice(dot + 1).toLowerCase() };
}

export function parsePaletteFile(text: string, fileName: string): ParsedPaletteFile {
  if (utf8LengthAbove(text, MAX_PALETTE_FILE_BYTES)) fail("paletteFileLimit");
  const body = text.startsWith("\uFEFF") ? text.slice(1) : text;
  const { base, extension } = splitFileName(fileName);
  const lead = body.trimStart();
  let read: FileColors;
  if (lead.startsWith("{")) read = readJson(body);
  else if (lead.startsWith("JASC-PAL") || extension === "pal") read = readJascPal(body);
  else if (extension === "txt") read = readPaintNet(body);
  else read = readGpl(body);

  const colors = [...new Set(read.colors)];
  if (colors.length === 0) fail("paletteFileInvalid");
  if (colors.length > MAX_PALETTE_COLORS) fail("paletteFileColorsLimit");
  const parsed: ParsedPaletteFile = {
    name: truncateCodeUnits((read.name ?? base).trim(), MAX_PALETTE_NAME_LENGTH),
    colors,
    duplicates: read.colors.length - colors.length,
  };
  if (read.discardedAlpha) parsed.discardedAlpha = read.discardedAlpha;
  return parsed;
}

const CONTROL_CHARACTERS = /[\u0000-\u001f\u007f]/g;

function rgbOf(color: string): [number, number, number] {
  const value = Number.parseInt(color.slice(1), 16);
  return [value >> 16, (value >> 8) & 0xff, value & 0xff];
}

export function writePaletteFile(palette: PaletteForFile, format: string): string {
  const { name } = palette;
  if (typeof name !== "string" || name.length > MAX_PALETTE_NAME_LENGTH) fail("paletteFileInvalid");
  if (!Array.isArray(palette.colors) || palette.colors.length < 1 || palette.colors.length > MAX_PALETTE_COLORS) {
    fail("paletteFileInvalid");
  }
  const colors = palette.colors.map(normalizePaletteColor);
  if (new Set(colors).size !== colors.length) fail("paletteFileInvalid");
  switch (format) {
    case "gpl": {
      const rows = colors.map((color) => {
        const numbers = rgbOf(color).map((channel) => String(channel).padStart(3, " "));
        return `${numbers.join(" ")}\t${color.toUpperCase()}\n`;
      });
      return `GIMP Palette\nName: ${name.replace(CONTROL_CHARACTERS, " ")}\nColumns: 8\n# Exported by Kadro\n${rows.join("")}`;
    }
    case "json":
      return JSON.stringify({ format: "kadro-palette", version: 1, name, colors }, null, 2) + "\n";
    case "pal":
      return `JASC-PAL\n0100\n${colors.length}\n${colors.map((color) => rgbOf(color).join(" ") + "\n").join("")}`;
    case "txt":
      return `; Paint.NET Palette File\n; Exported by Kadro (opaque RGB)\n${colors.map((color) => `FF${color.slice(1).toUpperCase()}\n`).join("")}`;
    default:
      return fail("paletteFileInvalid");
  }
}
