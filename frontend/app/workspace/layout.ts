/**
 * The workspace layout: the user's preferred inspector width and timeline
 * height (a settings record, `kadro.workspace.v1`) and the sizes actually used,
 * clamped to the window so that the canvas stage always keeps room. The
 * preference itself is never changed by clamping, so the preferred sizes come
 * back when the window grows again.
 */
import { hasExactMembers, parseSettingsRecord, type SettingsConcern } from "../../settings/settings-record";
import { isIntegerIn } from "../../model/values";

export interface WorkspaceLayout {
  /** null: automatic width for the window. */
  inspectorWidth: number | null;
  timelineHeight: number;
  inspectorVisible: boolean;
  timelineVisible: boolean;
}

export const INSPECTOR_MIN_WIDTH = 220;
export const INSPECTOR_MAX_WIDTH = 420;
export const TIMELINE_MIN_HEIGHT = 148;
export const TIMELINE_MAX_HEIGHT = 360;
export const DEFAULT_TIMELINE_HEIGHT = 216;

/** Widths of the fixed column and of a splitter, in pixels (the stylesheet uses the same). */
export const TOOL_RAIL_WIDTH = 65;
export const SPLITTER_SIZE = 6;
/** Room the canvas stage keeps at the least: below these the panels shrink. */
export const STAGE_MIN_WIDTH = 430;
export const STAGE_MIN_HEIGHT = 140;
/** Automatic inspector widths; narrow windows get the smaller one. */
export const AUTO_INSPECTOR_NARROW = 254;
export const AUTO_INSPECTOR_WIDE = 284;
export const NARROW_WORKSPACE_WIDTH = 1100;
/** Before the drawing column is measured its height is guessed from the window. */
export const UNMEASURED_CHROME_HEIGHT = 264;

export const DEFAULT_WORKSPACE: Readonly<WorkspaceLayout> = Object.freeze({
  inspectorWidth: null,
  timelineHeight: DEFAULT_TIMELINE_HEIGHT,
  inspectorVisible: true,
  timelineVisible: true,
});

const MEMBERS = ["inspectorWidth", "timelineHeight", "inspectorVisible", "timelineVisible"] as const;

/** Whether a layout may be stored (the dialog's validity check too). */
export function isValidWorkspaceLayout(layout: WorkspaceLayout): boolean {
  return (
    (layout.inspectorWidth === null || isIntegerIn(layout.inspectorWidth, INSPECTOR_MIN_WIDTH, INSPECTOR_MAX_WIDTH)) &&
    isIntegerIn(layout.timelineHeight, TIMELINE_MIN_HEIGHT, TIMELINE_MAX_HEIGHT) &&
    typeof layout.inspectorVisible === "boolean" &&
    typeof layout.timelineVisible === "boolean"
  );
}

export const WORKSPACE_CONCERN: SettingsConcern<WorkspaceLayout> = {
  storageKey: "kadro.workspace.v1",
  payloadKey: "layout",
  maxLength: 2048,
  errorText: "workspaceInvalid",
  defaults: () => ({ ...DEFAULT_WORKSPACE }),
  readPayload(payload) {
    if (!hasExactMembers(payload, MEMBERS)) throw new Error("members");
    const layout: WorkspaceLayout = {
      inspectorWidth: payload.inspectorWidth as number | null,
      timelineHeight: payload.timelineHeight as number,
      inspectorVisible: payload.inspectorVisible as boolean,
      timelineVisible: payload.timelineVisible as boolean,
    };
    if (!isValidWorkspaceLayout(layout)) throw new Error("range");
    return layout;
  },
  warnings: {
    loadFailed: "workspaceLoadFailed",
    saveFailed: "workspaceSaveFailed",
    storageConflict: "workspaceStorageConflict",
  },
  refusalStyle: "warn",
};

export function parseWorkspaceLayout(text: string | null | undefined): WorkspaceLayout {
  return parseSettingsRecord(WORKSPACE_CONCERN, text);
}

export function autoInspectorWidth(workspaceWidth: number): number {
  return workspaceWidth <= NARROW_WORKSPACE_WIDTH ? AUTO_INSPECTOR_NARROW : AUTO_INSPECTOR_WIDE;
}

export interface EffectiveSizes {
  inspectorMin: number;
  inspectorMax: number;
  timelineMin: number;
  timelineMax: number;
  inspectorWidth: number;
  timelineHeight: number;
}

const clamp = (value: number, low: number, high: number) => Math.max(low, Math.min(high, Math.round(value)));

/**
 * Sizes used for a workspace `width` wide whose drawing column is `height`
 * high. A very low window can force the timeline below its own minimum: the
 * stage's room wins.
 */
export function effectiveLayout(layout: WorkspaceLayout, width: number, height: number): EffectiveSizes {
  const inspectorMin = INSPECTOR_MIN_WIDTH;
  const inspectorMax = Math.max(
    INSPECTOR_MIN_WIDTH,
    Math.min(INSPECTOR_MAX_WIDTH, Math.floor(width - TOOL_RAIL_WIDTH - SPLITTER_SIZE - STAGE_MIN_WIDTH)),
  );
  const timelineMax = Math.max(0, Math.min(TIMELINE_MAX_HEIGHT, Math.floor(height - SPLITTER_SIZE - STAGE_MIN_HEIGHT)));
  const timelineMin = Math.min(TIMELINE_MIN_HEIGHT, timelineMax);
  return {
    inspectorMin,
    inspectorMax,
    timelineMin,
    timelineMax,
    inspectorWidth: clamp(layout.inspectorWidth ?? autoInspectorWidth(width), inspectorMin, inspectorMax),
    timelineHeight: clamp(layout.timelineHeight, timelineMin, timelineMax),
  };
}
