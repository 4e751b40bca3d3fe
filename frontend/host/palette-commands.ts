/**
 * The page's side of the palette file commands. The host shows the dialog and
 * moves the text; reading and writing the formats happens on the page, the
 * same on the desktop and in a plain browser.
 */
import {
  MAX_PALETTE_FILE_BYTES,
  parsePaletteFile,
  writePaletteFile,
  type PaletteFileFormat,
  type PaletteForFile,
  type ParsedPaletteFile,
} from "../panels/palette-files";
import { invoke, isDesktop } from "./bridge";
import { downloadBlob, pickBrowserFile } from "./commands";

interface PaletteFileContent {
  name: string;
  content: string;
}

const DOWNLOAD_TYPES: Record<PaletteFileFormat, string> = {
  json: "application/json",
  gpl: "application/x-gimp-palette",
  pal: "text/plain;charset=utf-8",
  txt: "text/plain;charset=utf-8",
};

/** The browser download's file name: characters file systems refuse become "_". */
export function paletteDownloadName(name: string, format: PaletteFileFormat): string {
  const safe = (name === "" ? "Palette" : name).replace(/[\u0000-\u001f\u007f"<>:/\\|?*]/g, "_");
  return `${safe}.${format}`;
}

/** The chosen file read as a palette, or null when the user cancelled. */
export async function openPaletteFile(): Promise<ParsedPaletteFile | null> {
  if (isDesktop) {
    const answer = await invoke<PaletteFileContent | null>("open_palette_file");
    if (answer === null) return null;
    return parsePaletteFile(answer.content, answer.name);
  }
  const file = await pickBrowserFile(".gpl,.json,.pal,.txt");
  if (file === null) return null;
  if (file.size > MAX_PALETTE_FILE_BYTES) throw new Error("paletteFileLimit");
  // Strict, and the byte order mark kept, so the text is what the desktop host would send.
  const text = new TextDecoder("utf-8", { fatal: true, ignoreBOM: true }).decode(await file.arrayBuffer());
  return parsePaletteFile(text, file.name);
}

/** True when the file was written (always, for a download), false when the user cancelled. */
export async function savePaletteFile(palette: PaletteForFile, format: PaletteFileFormat): Promise<boolean> {
  const content = writePaletteFile(palette, format);
  if (isDesktop) return invoke<boolean>("save_palette_file", { name: palette.name, format, content });
  downloadBlob(new Blob([content], { type: DOWNLOAD_TYPES[format] }), paletteDownloadName(palette.name, format));
  return true;
}
