/**
 * The page's side of the project, image, GIF and atlas commands, and the
 * page's file session: the id and name of the file the host last opened or
 * saved for this document. Paths never reach the page; the id goes back to
 * the host only inside save requests, so the host can tell a plain save of
 * the current file from one that needs a dialog.
 *
 * Without the desktop host the same operations fall back to browser means (a
 * file input, a download) or refuse with a fixed text.
 */
import { compositeFrame } from "../model/composite";
import { MAX_DOCUMENT_PIXELS, MAX_PROJECT_BYTES, pixelsToRgba, type Project } from "../model/document";
import { parseProjectBytes, parseProjectText, serializeProjectBytes, serializeProjectText } from "../model/project-codec";
import { needsCodecWorker } from "../model/project-format";
import { composeAtlas, type AtlasOptions } from "../export/atlas-layout";
import { parseFramedProject } from "../files/framed-project";
import { assertRaster, checkPngHeader, PNG_HEADER_BYTES, rasterFromRgba, type Raster } from "../import/raster";
import { invoke, invokeForResponse, isDesktop } from "./bridge";
import { byteList } from "./json-arguments";
import { decodePngToRgba, encodeRgbaPng } from "./png-codec";
import { readRgbaImageAnswer } from "./rgba-answer";

export { isDesktop };

/** The most frames one GIF carries. */
export const MAX_GIF_FRAMES = 254;

let currentFileId: number | null = null;
let currentFileName = "";

/** Forgets the file behind the document: the next save asks where to write. */
export function clearFileSession(): void {
  currentFileId = null;
  currentFileName = "";
}

export function getCurrentFileName(): string {
  return isDesktop ? currentFileName : "";
}

interface FileSessionInfo {
  fileId: number;
  fileName: string;
}

export interface ImportResult {
  document: Project;
  warnings: string[];
}

/** A saved answer replaces the session; null (cancelled) keeps it. */
function keepSavedSession(answer: FileSessionInfo | null): boolean {
  if (answer === null) return false;
  currentFileId = answer.fileId;
  currentFileName = answer.fileName;
  return true;
}

// ---- browser means -----------------------------------------------------------

/**
 * How long after the page regains focus a chooser that reported neither a
 * choice nor a cancel counts as cancelled. Browsers without the cancel event
 * would otherwise leave the action waiting, and every file button disabled.
 */
const CHOOSER_CLOSED_GRACE_MS = 1000;

/** The first file the user picks, or null when the chooser is cancelled or leaves none. */
export function pickBrowserFile(accept: string): Promise<File | null> {
  return new Promise((resolve) => {
    const input = document.createElement("input");
    input.type = "file";
    input.accept = accept;
    let settled = false;
    const settle = (file: File | null) => {
      if (settled) return;
      settled = true;
      window.removeEventListener("focus", onFocus);
      resolve(file);
    };
    const onFocus = () => setTimeout(() => settle(null), CHOOSER_CLOSED_GRACE_MS);
    input.addEventListener("change", () => settle(input.files?.[0] ?? null), { once: true });
    input.addEventListener("cancel", () => settle(null), { once: true });
    window.addEventListener("focus", onFocus);
    input.click();
  });
}

/** How long a download's object URL outlives the click that starts it. */
const DOWNLOAD_URL_LIFETIME_MS = 1000;

export function downloadBlob(blob: Blob, fileName: string): void {
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = fileName;
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), DOWNLOAD_URL_LIFETIME_MS);
}

// ---- projects ----------------------------------------------------------------

/** Reads a framed answer; the session changes only once the project has been read. */
async function openFramed(command: string): Promise<Project | null> {
  const reply = await invoke<Uint8Array>(command);
  const framed = parseFramedProject(reply instanceof Uint8Array ? reply : new Uint8Array(0));
  if (framed === null) return null;
  const { fileId, fileName } = framed;
  const document = await parseProjectBytes(framed.bytes);
  currentFileId = fileId;
  currentFileName = fileName;
  return document;
}

export async function openProjectFile(): Promise<Project | null> {
  if (isDesktop) return openFramed("open_project_bytes");
  const file = await pickBrowserFile(".vintra");
  if (file === null) return null;
  if (file.size > MAX_PROJECT_BYTES) throw new Error("Project too large");
  // Bytes, not text: a file that is not UTF-8 is refused as on the desktop
  // instead of being read with replacement characters.
  return parseProjectBytes(new Uint8Array(await file.arrayBuffer()));
}

export async function openStartupProject(): Promise<Project | null> {
  if (!isDesktop) return null;
  return openFramed("open_startup_project_bytes");
}

/**
 * True when the project was written, false when the save dialog was cancelled.
 * `doc` is the caller's own copy (a large one's pixels are handed to the codec
 * worker and gone afterwards).
 */
export async function saveProjectFile(doc: Project, saveAs = false): Promise<boolean> {
  if (isDesktop && needsCodecWorker(doc)) {
    const fileId = currentFileId;
    // The document is the copy the save took: its pixels move to the worker.
    const body = await serializeProjectBytes(doc, { handOver: true });
    const answer = await invoke<FileSessionInfo | null>("save_project_bytes", {
      body,
      headers: { "x-kadro-file-id": fileId === null ? "0" : String(fileId), "x-kadro-save-as": saveAs ? "true" : "false" },
    });
    return keepSavedSession(answer);
  }
  const content = await serializeProjectText(doc);
  if (isDesktop) {
    const answer = await invoke<FileSessionInfo | null>("save_project", { content, fileId: currentFileId, saveAs });
    return keepSavedSession(answer);
  }
  downloadBlob(new Blob([content], { type: "application/json" }), `${doc.name}.vintra`);
  return true;
}

// ---- images ------------------------------------------------------------------

export async function exportPngImage(raster: Raster): Promise<boolean> {
  const rgba = pixelsToRgba(raster.pixels);
  if (isDesktop) {
    return invoke<boolean>("export_png", { name: raster.name, width: raster.width, height: raster.height, rgba: byteList(rgba) });
  }
  const png = encodeRgbaPng(raster.width, raster.height, rgba);
  if (png.byteLength === 0) throw new Error("PNG encoding failed");
  downloadBlob(new Blob([png as BlobPart], { type: "image/png" }), `${raster.name}.png`);
  return true;
}

export async function openPngImage(): Promise<Raster | null> {
  if (isDesktop) {
    const answer = await readRgbaImageAnswer(await invokeForResponse("open_png"));
    if (answer === null) return null;
    return rasterFromRgba(answer.name ?? "", answer.width, answer.height, answer.rgba);
  }
  const file = await pickBrowserFile(".png,image/png");
  if (file === null) return null;
  if (file.size > MAX_PROJECT_BYTES) throw new Error("PNG_IMPORT_LIMIT");
  const declared = checkPngHeader(new Uint8Array(await file.slice(0, PNG_HEADER_BYTES).arrayBuffer()));
  const image = decodePngToRgba(new Uint8Array(await file.arrayBuffer()));
  if (image.width !== declared.width || image.height !== declared.height) throw new Error("Invalid PNG dimensions");
  return rasterFromRgba(file.name, image.width, image.height, image.rgba);
}

// ---- imports and exports that need the host -------------------------------------

async function importedProject(command: string, args: Record<string, unknown>): Promise<ImportResult | null> {
  if (!isDesktop) throw new Error("ANIMATION_DESKTOP_ONLY");
  const answer = await invoke<{ content: string; warnings: string[] } | null>(command, args);
  if (answer === null) return null;
  // An imported animation's text reaches 46 MB; large ones are read in the codec worker.
  return { document: await parseProjectText(answer.content), warnings: answer.warnings };
}

export function importAtlasBundle(): Promise<ImportResult | null> {
  return importedProject("import_atlas", {});
}

export function importAnimationFile(format: string): Promise<ImportResult | null> {
  return importedProject("import_animation", { format });
}

/** `doc` holds exactly the frames to export, in export order. */
export async function exportGifAnimation(doc: Project): Promise<boolean> {
  if (!isDesktop) throw new Error("GIF export requires the desktop app");
  const count = doc.frames.length;
  if (count < 1 || count > MAX_GIF_FRAMES || doc.width * doc.height * count > MAX_DOCUMENT_PIXELS) {
    throw new Error("animationExportTooLarge");
  }
  const frames = doc.frames.map((frame, index) => ({
    durationMs: frame.durationMs,
    rgba: byteList(pixelsToRgba(compositeFrame(doc, index))),
  }));
  return invoke<boolean>("export_gif", { name: doc.name, width: doc.width, height: doc.height, frames });
}

export async function exportAtlasBundle(doc: Project, indices: readonly number[], options: AtlasOptions): Promise<boolean> {
  if (!isDesktop) throw new Error("atlasDesktopOnly");
  const atlas = composeAtlas(doc, indices, options);
  return invoke<boolean>("export_atlas", {
    name: doc.name,
    width: atlas.width,
    height: atlas.height,
    scale: atlas.scale,
    frames: atlas.frames,
    rgba: byteList(pixelsToRgba(atlas.raster.pixels)),
  });
}

// ---- system clipboard ----------------------------------------------------------

/** The clipboard's image named "Clipboard", or null when it holds none. */
export async function readClipboardImage(): Promise<Raster | null> {
  if (!isDesktop) throw new Error("CLIPBOARD_DESKTOP_ONLY");
  const answer = await readRgbaImageAnswer(await invokeForResponse("read_clipboard_image"));
  if (answer === null) return null;
  return rasterFromRgba("Clipboard", answer.width, answer.height, answer.rgba);
}

export async function writeClipboardImage(raster: Raster): Promise<void> {
  if (!isDesktop) throw new Error("CLIPBOARD_DESKTOP_ONLY");
  assertRaster(raster);
  await invoke("write_clipboard_image", { width: raster.width, height: raster.height, rgba: byteList(pixelsToRgba(raster.pixels)) });
}
