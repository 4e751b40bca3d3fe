/**
 * The editor's one window-wide key handler: the fixed keys (Escape, Delete,
 * Backspace, arrows) and the user's bound chords.
 *
 * Keys belong to whatever has the focus first: an earlier handler that took
 * the key (the frame strip, a swatch grid), a text field, an input method, and
 * a focused button or slider for the keys it answers itself all win over the
 * editor's commands. While the animation plays, only the commands that make
 * sense during playback run, and the keys that would edit are swallowed so the
 * page does not scroll instead.
 */
import { useEffect, useRef } from "react";
import { isTool, type ToolStore } from "../canvas/tool-store";
import type { EditorEngine } from "../model/engine";
import { MAX_BRUSH_SIZE } from "../model/algorithms/brush";
import { cycleList } from "../ui/list-navigation";
import { isImeComposing, isTextInputTarget } from "../ui/input-checks";
import { FIXED_REDO_CHORD, SHORTCUT_COMMANDS, chordFromEvent, type ShortcutBindings, type ShortcutCommand } from "../keys/shortcuts";

export interface KeyboardContext {
  bindings: ShortcutBindings;
  playing: boolean;
  /** An action of the runner is running (the runner's own flag, not the rendered copy). */
  busy: boolean;
  dialogOpen: boolean;
  engine: EditorEngine;
  tools(): ToolStore;
  /** The colours of the library's active palette. */
  paletteColors: readonly string[];
  edit(change: () => void): void;
  togglePlayback(): void;
  startNewDocument(): void;
  openDocument(): void;
  saveDocument(saveAs: boolean): void;
  copyToSystemClipboard(selectionOnly: boolean): void;
  pasteFromSystemClipboard(): void;
}

const ARROWS: Readonly<Record<string, readonly [number, number]>> = {
  ArrowLeft: [-1, 0],
  ArrowRight: [1, 0],
  ArrowUp: [0, -1],
  ArrowDown: [0, 1],
};

/** Keys a focused button, summary or slider answers itself. */
const CONTROL_KEYS = new Set(["Escape", "Delete", "Backspace", "ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown", "Home", "End"]);
const CONTROL_SELECTOR = 'button, summary, [role="button"], [role="slider"]';

/** Swallowed while playing: each would edit the document or scroll the page. */
const PLAYBACK_SWALLOWED = new Set(["Escape", "Delete", "Backspace", "ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown"]);
const PLAYBACK_COMMANDS: ReadonlySet<ShortcutCommand> = new Set(["play", "fitCanvas", "save", "saveAs"]);
const REPEATING_COMMANDS: ReadonlySet<ShortcutCommand> = new Set(["brushSmaller", "brushLarger"]);
const BRUSH_TOOLS = new Set(["pencil", "eraser", "line"]);

function isInsideControl(target: EventTarget | null): boolean {
  return typeof Element !== "undefined" && target instanceof Element && target.closest(CONTROL_SELECTOR) !== null;
}

/** The command a chord runs: redo's fixed chord, else the first command bound to it. */
export function commandOfChord(bindings: ShortcutBindings, chord: string): ShortcutCommand | null {
  if (chord === FIXED_REDO_CHORD) return "redo";
  return SHORTCUT_COMMANDS.find((command) => bindings[command] === chord) ?? null;
}

/** Handles one key-down of the window. */
export function handleEditorKey(event: KeyboardEvent, context: KeyboardContext): void {
  if (event.defaultPrevented || context.dialogOpen || context.busy || isImeComposing(event) || isTextInputTarget(event.target)) return;
  if (CONTROL_KEYS.has(event.key) && isInsideControl(event.target)) return;
  const { engine, edit } = context;
  const tools = context.tools();
  const arrow = ARROWS[event.key];

  if (context.playing && PLAYBACK_SWALLOWED.has(event.key)) {
    event.preventDefault();
    return;
  }

  if (arrow && tools.tool === "move" && tools.moveWhole) {
    event.preventDefault();
    const command = event.ctrlKey || event.metaKey;
    edit(() =>
      engine.moveCanvas(arrow[0], arrow[1], {
        frames: event.shiftKey ? "all" : tools.canvasScope.frames,
        layers: command ? "editable" : tools.canvasScope.layers,
        wrap: event.altKey || tools.moveWrap,
      }),
    );
    return;
  }

  if (!event.ctrlKey && !event.metaKey && !event.altKey) {
    if (event.key === "Escape") {
      event.preventDefault();
      edit(() => engine.setSelection(null));
      return;
    }
    if (event.key === "Delete" || event.key === "Backspace") {
      event.preventDefault();
      // Like the selection bar's clear: the selection's pixels, or the whole cel of the current layer without one.
      if (!event.repeat) edit(() => engine.clearPixels());
      return;
    }
    if (arrow && engine.selection) {
      event.preventDefault();
      const step = event.shiftKey ? 10 : 1;
      edit(() => engine.moveSelection(arrow[0] * step, arrow[1] * step));
      return;
    }
  }

  const chord = chordFromEvent(event);
  if (chord === null) return;
  const command = commandOfChord(context.bindings, chord);
  if (command === null) return;
  event.preventDefault();
  if (event.repeat && !REPEATING_COMMANDS.has(command)) return;
  if (context.playing && !PLAYBACK_COMMANDS.has(command)) return;
  runCommand(command, context);
}

function runCommand(command: ShortcutCommand, context: KeyboardContext): void {
  const { engine, edit } = context;
  const tools = context.tools();
  if (isTool(command)) {
    engine.endStroke();
    tools.setTool(command);
    return;
  }
  const paletteIndex = /^palette([1-9])$/.exec(command);
  if (paletteIndex) {
    const color = context.paletteColors[Number(paletteIndex[1]) - 1];
    if (color !== undefined) tools.setActiveColor(color);
    return;
  }
  switch (command) {
    case "new":
      return context.startNewDocument();
    case "open":
      return context.openDocument();
    case "save":
    case "saveAs":
      return context.saveDocument(command === "saveAs");
    case "undo":
      return edit(() => engine.undo());
    case "redo":
      return edit(() => engine.redo());
    case "selectAll":
      return edit(() => engine.selectAll());
    case "deselect":
      return edit(() => engine.setSelection(null));
    case "copy":
      return edit(() => engine.copySelection());
    case "cut":
      return edit(() => engine.cutSelection());
    case "paste":
      if (!engine.editable || !engine.hasClipboard) return;
      return edit(() => {
        engine.pasteSelection();
        const store = context.tools();
        store.setMoveWhole(false);
        store.setTool("move");
      });
    case "clipboardCopySelection":
      return context.copyToSystemClipboard(engine.selection !== null);
    case "clipboardPasteImage":
      return context.pasteFromSystemClipboard();
    case "play":
      return context.togglePlayback();
    case "fitCanvas":
      return tools.requestFit();
    case "swapColors":
      return tools.swapColors();
    case "resetColors":
      return tools.resetColors();
    case "previousPaletteColor":
    case "nextPaletteColor": {
      const active = tools.activeColorSlot === "primary" ? tools.color : tools.secondaryColor;
      const color = cycleList(context.paletteColors, active.toLowerCase(), command === "nextPaletteColor" ? 1 : -1);
      if (color !== undefined) tools.setActiveColor(color);
      return;
    }
    case "brushSmaller":
    case "brushLarger": {
      if (context.playing || !BRUSH_TOOLS.has(tools.tool)) return;
      engine.endStroke();
      const size = tools.brushSize + (command === "brushLarger" ? 1 : -1);
      tools.setBrushSize(Math.min(MAX_BRUSH_SIZE, Math.max(1, size)));
      return;
    }
  }
}

/**
 * Installs the dispatcher on the window for the root's lifetime; `context` is
 * read afresh on every key, so the handler never sees stale bindings or state.
 */
export function useKeyboardDispatcher(context: KeyboardContext): void {
  const live = useRef(context);
  live.current = context;
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => handleEditorKey(event, live.current);
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, []);
}
