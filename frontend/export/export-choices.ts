/**
 * What the export dialog decides from its settings, without React: the
 * formats it offers, the frames an export takes (a scope expanded by a
 * playback direction), the check that keeps Export disabled, the output size
 * and the warnings. The dialog renders these; the root runs the export.
 */
import type { MessageKey } from "../i18n";
import { MAX_DOCUMENT_PIXELS, orderSequence, tagFrameIndices, type Project, type TagDirection } from "../model/document";
import { layoutAtlas } from "./atlas-layout";
import { allBlendNormal, hasPartialAlpha, validateCompatExport, type CompatExportOptions, type PiskelMode } from "./compat-transform";

export type ExportFormat = "vintra" | "current" | "sheet" | "c" | "zip" | "gif" | "atlas" | "piskel";

export interface ExportFormatChoice {
  value: ExportFormat;
  label: MessageKey;
  desktopOnly: boolean;
  action: MessageKey;
}

/** In the order offered. The exchange project comes last: it exports the whole document, whatever the scope. */
export const EXPORT_FORMATS: readonly ExportFormatChoice[] = [
  { value: "vintra", label: "vintraProject", desktopOnly: false, action: "vintraExportAction" },
  { value: "current", label: "currentPng", desktopOnly: false, action: "exportAction" },
  { value: "sheet", label: "spritesheet", desktopOnly: false, action: "exportAction" },
  { value: "c", label: "cExportFormat", desktopOnly: false, action: "cExportAction" },
  { value: "zip", label: "zipFramesFormat", desktopOnly: true, action: "zipExportAction" },
  { value: "gif", label: "animatedGif", desktopOnly: true, action: "exportGifAction" },
  { value: "atlas", label: "atlasBundle", desktopOnly: true, action: "atlasAction" },
  { value: "piskel", label: "piskelExportFormat", desktopOnly: true, action: "piskelExportAction" },
];

/** Formats whose frames come from the scope and direction. */
const SEQUENCE_FORMATS: readonly ExportFormat[] = ["sheet", "c", "zip", "gif", "atlas"];

export function usesScope(format: ExportFormat): boolean {
  return SEQUENCE_FORMATS.includes(format);
}

/** The options the dialog hands to the export with its format and frames. */
export interface ExportOptions extends CompatExportOptions {
  columns: number;
  scale: number;
  padding: number;
  spacing: number;
}

export interface ExportSettings extends ExportOptions {
  format: ExportFormat;
  /** "all", "selected" or "tag:" and a tag id. */
  scope: string;
  direction: TagDirection;
}

/** Where the importer of atlas bundles stops. */
export const MAX_IMPORTABLE_ATLAS_CELLS = 128;

const TAG_SCOPE = "tag:";

function tagOf(project: Project, scope: string) {
  return scope.startsWith(TAG_SCOPE) ? project.tags?.find((tag) => tag.id === scope.slice(TAG_SCOPE.length)) : undefined;
}

/** 1000 / duration to six decimals: the frame rate that gives the first frame its duration. */
export function fpsOfDuration(durationMs: number): number {
  return Math.round((1000 / durationMs) * 1e6) / 1e6;
}

export function initialExportSettings(project: Project, activeTag: string | null): ExportSettings {
  const tag = activeTag ? project.tags?.find((candidate) => candidate.id === activeTag) : undefined;
  const frameCount = tag ? tagFrameIndices(project, tag.id).length : project.frames.length;
  return {
    format: "current",
    scope: activeTag ? TAG_SCOPE + activeTag : "all",
    direction: tag?.direction ?? "forward",
    columns: Math.ceil(Math.sqrt(frameCount)),
    scale: 1,
    padding: 0,
    spacing: 0,
    piskelMode: allBlendNormal(project) ? "layers" : "flatten",
    piskelFps: fpsOfDuration(project.frames[0].durationMs),
    zipSplitLayers: false,
    zipUseLayerNames: false,
    zipPrefix: "sprite_",
  };
}

export function scopeFrames(project: Project, selected: readonly number[], scope: string): number[] {
  if (scope === "selected") return [...selected];
  if (scope.startsWith(TAG_SCOPE)) return tagFrameIndices(project, scope.slice(TAG_SCOPE.length));
  return project.frames.map((_, index) => index);
}

/** The frames the export writes, in order; frames may repeat. */
export function exportFrames(project: Project, selected: readonly number[], settings: ExportSettings): number[] {
  if (!usesScope(settings.format)) return project.frames.map((_, index) => index);
  try {
    return orderSequence(scopeFrames(project, selected, settings.scope), settings.direction);
  } catch {
    return [];
  }
}

/** A new scope takes its tag's direction; the columns shrink to its frames. */
export function withScope(settings: ExportSettings, project: Project, selected: readonly number[], scope: string): ExportSettings {
  const direction = tagOf(project, scope)?.direction ?? "forward";
  const count = scopeFrames(project, selected, scope).length;
  return { ...settings, scope, direction, columns: Math.min(settings.columns, Math.max(1, count)) };
}

/** A new direction shrinks the columns to the frames it gives. */
export function withDirection(settings: ExportSettings, project: Project, selected: readonly number[], direction: TagDirection): ExportSettings {
  const next = { ...settings, direction };
  const count = exportFrames(project, selected, next).length;
  return { ...next, columns: Math.min(settings.columns, Math.max(1, count)) };
}

function messageOf(error: unknown): MessageKey {
  return (error instanceof Error ? error.message : String(error)) as MessageKey;
}

/** The first reason the export cannot run, or null. */
export function exportCheck(project: Project, frames: readonly number[], settings: ExportSettings): MessageKey | null {
  const { format } = settings;
  const pixels = project.width * project.height * frames.length;
  try {
    switch (format) {
      case "zip":
        validateCompatExport(project, "zip", frames, settings, settings.scale);
        return null;
      case "piskel":
        validateCompatExport(project, "piskel", frames, settings, settings.scale);
        return null;
      case "gif":
        return pixels > MAX_DOCUMENT_PIXELS ? "animationExportTooLarge" : null;
      case "c":
        return pixels > MAX_DOCUMENT_PIXELS ? "cExportLimit" : null;
      case "atlas":
        layoutAtlas(project, frames, settings);
        return null;
      case "sheet":
        layoutAtlas(project, frames, { columns: settings.columns, scale: 1, padding: 0, spacing: 0 });
        return null;
      default:
        return null;
    }
  } catch (error) {
    return messageOf(error);
  }
}

/** The size line's width and height; null shows "—". */
export function exportSize(project: Project, frames: readonly number[], settings: ExportSettings, pending: MessageKey | null): { width: number; height: number } | null {
  const own = { width: project.width, height: project.height };
  switch (settings.format) {
    case "atlas":
      try {
        const layout = layoutAtlas(project, frames, settings);
        return { width: layout.width, height: layout.height };
      } catch {
        return null;
      }
    case "sheet":
      if (pending) return own;
      return { width: settings.columns * project.width, height: Math.ceil(frames.length / settings.columns) * project.height };
    case "zip":
      if (pending) return own;
      return { width: project.width * settings.scale, height: project.height * settings.scale };
    default:
      return own;
  }
}

export interface ExportWarning {
  key: MessageKey;
  /** Shown as a status (announced), not as a plain note. */
  status: boolean;
}

/** Warnings of the chosen format: what the file will lose or what cannot be read back. */
export function exportWarnings(project: Project, frames: readonly number[], settings: ExportSettings): ExportWarning[] {
  const warnings: ExportWarning[] = [];
  if (settings.format === "atlas" && frames.length > 0) {
    const sourcePixels = frames.length * project.width * project.height;
    if (frames.length > MAX_IMPORTABLE_ATLAS_CELLS || sourcePixels > MAX_DOCUMENT_PIXELS) warnings.push({ key: "atlasImportWarning", status: true });
  }
  if (settings.format === "piskel") {
    const duration = Math.round(1000 / settings.piskelFps);
    if (settings.piskelFps > 0 && project.frames.some((frame) => frame.durationMs !== duration)) warnings.push({ key: "piskelTimingWarning", status: true });
    if (!allBlendNormal(project)) warnings.push({ key: "piskelBlendUnsupported", status: false });
    const mode: PiskelMode = settings.piskelMode;
    if (hasPartialAlpha(project, mode)) warnings.push({ key: "piskelAlphaWarning", status: true });
    warnings.push({ key: mode === "flatten" ? "piskelFlattenLoss" : "piskelLayersLoss", status: false });
  }
  return warnings;
}

/** The duration each frame gets at the chosen frame rate, or "—". */
export function piskelFrameDuration(fps: number): string {
  return Number.isFinite(fps) && fps > 0 ? String(Math.round(1000 / fps)) : "—";
}
