// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createToolStore } from "../canvas/tool-store";
import { testEngine } from "../model/engine-fixtures";
import type { EditorEngine } from "../model/engine";
import { handleEditorKey, type KeyboardContext } from "./keyboard-dispatcher";
import { DEFAULT_SHORTCUTS } from "../keys/shortcuts";

const RED = 0xff0000ff;
const PALETTE = ["#000000", "#ff0000", "#00ff00"];

let engine: EditorEngine;
let store: ReturnType<typeof createToolStore>;
let context: KeyboardContext;
type FlowName = "startNewDocument" | "openDocument" | "saveDocument" | "copyToSystemClipboard" | "pasteFromSystemClipboard" | "togglePlayback";
let flows: Record<FlowName, ReturnType<typeof vi.fn<(...args: unknown[]) => void>>>;

beforeEach(() => {
  engine = testEngine(2, 2, 8, 8);
  store = createToolStore();
  const flow = () => vi.fn<(...args: unknown[]) => void>();
  flows = {
    startNewDocument: flow(),
    openDocument: flow(),
    saveDocument: flow(),
    copyToSystemClipboard: flow(),
    pasteFromSystemClipboard: flow(),
    togglePlayback: flow(),
  };
  context = {
    bindings: DEFAULT_SHORTCUTS,
    playing: false,
    busy: false,
    dialogOpen: false,
    engine,
    tools: store.getState,
    paletteColors: PALETTE,
    edit: (change) => change(),
    ...flows,
  };
});
afterEach(() => document.body.replaceChildren());

interface Press {
  key: string;
  code?: string;
  ctrl?: boolean;
  shift?: boolean;
  alt?: boolean;
  meta?: boolean;
  repeat?: boolean;
  target?: Element;
}

/** Dispatches a key-down on `target` (the body by default) to the handler; answers whether it was taken. */
function press({ key, code, ctrl = false, shift = false, alt = false, meta = false, repeat = false, target = document.body }: Press): boolean {
  const event = new KeyboardEvent("keydown", {
    key,
    code: code ?? (/^[a-z]$/i.test(key) ? `Key${key.toUpperCase()}` : /^[0-9]$/.test(key) ? `Digit${key}` : key),
    ctrlKey: ctrl,
    shiftKey: shift,
    altKey: alt,
    metaKey: meta,
    repeat,
    bubbles: true,
    cancelable: true,
  });
  let taken = false;
  target.addEventListener("keydown", (e) => {
    handleEditorKey(e as KeyboardEvent, context);
    taken = e.defaultPrevented;
  }, { once: true });
  target.dispatchEvent(event);
  return taken;
}

const fillCel = () => engine.pixels.fill(RED);
const painted = () => engine.pixels.filter((pixel) => pixel !== 0).length;

describe("fixed keys", () => {
  it("Delete without a selection clears the current layer's cel, as the selection bar's clear does; with one, only the selection", () => {
    fillCel();
    expect(press({ key: "Delete" })).toBe(true);
    expect(painted()).toBe(0);
    engine.undo();
    engine.setSelection({ x: 0, y: 0, width: 2, height: 2 });
    press({ key: "Backspace" });
    expect(painted()).toBe(64 - 4);
    expect(engine.document.frames[0].cels[1].every((pixel) => pixel === 0)).toBe(true);
  });

  it("a held Delete clears once: the repeats are taken but do nothing", () => {
    fillCel();
    engine.setSelection({ x: 0, y: 0, width: 2, height: 2 });
    press({ key: "Delete" });
    const history = engine.committedStateId;
    expect(press({ key: "Delete", repeat: true })).toBe(true);
    expect(engine.committedStateId).toBe(history);
  });

  it("Escape deselects; arrows move the selection by 1, by 10 with Shift, and are left alone without one", () => {
    fillCel();
    engine.setSelection({ x: 0, y: 0, width: 2, height: 2 });
    press({ key: "ArrowRight" });
    expect(engine.selection).toMatchObject({ x: 1, y: 0 });
    press({ key: "ArrowDown", shift: true });
    expect(engine.selection).toMatchObject({ x: 1, y: 6 });
    press({ key: "Escape" });
    expect(engine.selection).toBeNull();
    expect(press({ key: "ArrowLeft" })).toBe(false);
  });

  it("arrows move whole cels with the move tool's whole-canvas mode, modifiers widening the scope", () => {
    engine.setPixel(0, 0, RED);
    engine.endStroke();
    store.getState().setTool("move");
    store.getState().setMoveWhole(true);
    const moveCanvas = vi.spyOn(engine, "moveCanvas");
    press({ key: "ArrowRight" });
    expect(engine.pixels[1]).toBe(RED);
    press({ key: "ArrowLeft", shift: true, ctrl: true, alt: true });
    expect(moveCanvas.mock.calls).toEqual([
      [1, 0, { frames: "current", layers: "current", wrap: false }],
      [-1, 0, { frames: "all", layers: "editable", wrap: true }],
    ]);
  });

  it.each([
    ["an earlier handler took the key", () => ({ prevented: true })],
    ["a dialog is open", () => (context.dialogOpen = true)],
    ["an action runs", () => (context.busy = true)],
  ])("ignores every key when %s", (_name, prepare) => {
    fillCel();
    const prevent = prepare() as { prevented?: boolean } | undefined;
    for (const init of [{ key: "Delete" }, { key: "e", code: "KeyE" }]) {
      const event = new KeyboardEvent("keydown", { ...init, cancelable: true });
      if (prevent?.prevented) event.preventDefault();
      handleEditorKey(event, context);
    }
    expect([painted(), store.getState().tool]).toEqual([64, "pencil"]);
  });

  it.each([
    ["a text field", "<input type='text' />", "input", "e"],
    ["a range slider", "<input type='range' />", "input", "ArrowRight"],
    ["a button, for its own keys", "<button>ok</button>", "button", "Delete"],
    ["an element with the slider role", "<div role='slider' tabindex='0'></div>", "div", "ArrowLeft"],
    ["a summary", "<details><summary>more</summary></details>", "summary", "Escape"],
  ])("leaves keys in %s alone", (_name, html, selector, key) => {
    fillCel();
    engine.setSelection({ x: 0, y: 0, width: 2, height: 2 });
    document.body.innerHTML = html;
    const target = document.body.querySelector(selector)!;
    expect(press({ key, target })).toBe(false);
    expect([painted(), engine.selection?.x, store.getState().tool]).toEqual([64, 0, "pencil"]);
  });

  it("a chord still works on a focused button", () => {
    document.body.innerHTML = "<button>ok</button>";
    press({ key: "e", target: document.body.querySelector("button")! });
    expect(store.getState().tool).toBe("eraser");
  });
});

describe("chords", () => {
  it("runs the first command bound to a chord and takes the key; an unbound chord is left alone", () => {
    expect(press({ key: "e" })).toBe(true);
    expect(store.getState().tool).toBe("eraser");
    expect(press({ key: "k" })).toBe(false);
    expect(press({ key: "F5" })).toBe(false);
  });

  it("redoes on Ctrl+Shift+Z whatever redo is bound to, and follows rebinding", () => {
    context.bindings = { ...DEFAULT_SHORTCUTS, redo: "Shift+R", eraser: "Ctrl+Y" };
    engine.setPixel(0, 0, RED);
    engine.endStroke();
    press({ key: "z", ctrl: true });
    expect(engine.pixels[0]).toBe(0);
    press({ key: "Z", ctrl: true, shift: true });
    expect(engine.pixels[0]).toBe(RED);
    press({ key: "y", ctrl: true });
    expect(store.getState().tool).toBe("eraser");
  });

  it("repeats only the brush size commands: a held ] grows the brush to 32, a held B picks the pencil once", () => {
    for (let i = 0; i < 40; i++) press({ key: "]", code: "BracketRight", repeat: i > 0 });
    expect(store.getState().brushSize).toBe(32);
    for (let i = 0; i < 40; i++) press({ key: "[", code: "BracketLeft", repeat: i > 0 });
    expect(store.getState().brushSize).toBe(1);
    store.getState().setTool("eraser");
    const setTool = vi.spyOn(store.getState(), "setTool");
    press({ key: "b" });
    expect(press({ key: "b", repeat: true })).toBe(true);
    expect(setTool.mock.calls).toEqual([["pencil"]]);
  });

  it("changes the brush size only for the pencil, eraser and line", () => {
    store.getState().setTool("fill");
    press({ key: "]", code: "BracketRight" });
    store.getState().setTool("line");
    press({ key: "]", code: "BracketRight" });
    expect(store.getState().brushSize).toBe(2);
  });

  it("while playing runs only play, fit, save and save as, and swallows the editing keys", () => {
    context.playing = true;
    engine.setPixel(0, 0, RED);
    engine.endStroke();
    fillCel();
    for (const key of [
      { key: "z", ctrl: true },
      { key: "e" },
      { key: "]", code: "BracketRight" },
      { key: "a", ctrl: true },
      { key: "n", ctrl: true },
      { key: "1" },
    ]) {
      expect(press(key), key.key).toBe(true);
    }
    expect([store.getState().tool, store.getState().brushSize, engine.selection, flows.startNewDocument.mock.calls.length]).toEqual(["pencil", 1, null, 0]);
    for (const key of ["Delete", "Backspace", "Escape", "ArrowLeft"]) expect(press({ key }), key).toBe(true);
    expect(painted()).toBe(64);
    const fit = store.getState().fitRequest;
    press({ key: "f" });
    press({ key: "s", ctrl: true });
    press({ key: "S", ctrl: true, shift: true });
    press({ key: "p" });
    expect([store.getState().fitRequest - fit, flows.saveDocument.mock.calls, flows.togglePlayback.mock.calls.length]).toEqual([1, [[false], [true]], 1]);
  });

  it.each([
    ["Ctrl+N", { key: "n", ctrl: true }, "startNewDocument", []],
    ["Ctrl+O", { key: "o", ctrl: true }, "openDocument", []],
    ["Meta+S", { key: "s", meta: true }, "saveDocument", [false]],
    ["Ctrl+Shift+V", { key: "V", ctrl: true, shift: true }, "pasteFromSystemClipboard", []],
    ["P", { key: "p" }, "togglePlayback", []],
  ] as const)("%s reaches the root's flow", (_name, key, flow, args) => {
    press(key);
    expect(flows[flow].mock.calls).toEqual([args]);
  });

  it("copies the selection to the system clipboard when there is one, else the whole frame", () => {
    press({ key: "C", ctrl: true, shift: true });
    engine.setSelection({ x: 0, y: 0, width: 2, height: 2 });
    press({ key: "C", ctrl: true, shift: true });
    expect(flows.copyToSystemClipboard.mock.calls).toEqual([[false], [true]]);
  });

  it("copies, cuts and pastes inside the editor; paste only with something copied, then moves the pasted pixels", () => {
    store.getState().setMoveWhole(true);
    press({ key: "v", ctrl: true });
    expect(store.getState().tool).toBe("pencil");
    fillCel();
    engine.setSelection({ x: 0, y: 0, width: 2, height: 2 });
    press({ key: "x", ctrl: true });
    expect(painted()).toBe(60);
    press({ key: "v", ctrl: true });
    expect([painted(), store.getState().tool, store.getState().moveWhole]).toEqual([64, "move", false]);
    press({ key: "d", ctrl: true });
    expect(engine.selection).toBeNull();
    press({ key: "a", ctrl: true });
    expect(engine.selection).toMatchObject({ width: 8, height: 8 });
  });

  it("steps through the active palette with comma and period, wrapping, and picks by digit", () => {
    store.getState().setColor("#00ff00");
    press({ key: ".", code: "Period" });
    expect(store.getState().color).toBe("#000000");
    press({ key: ",", code: "Comma" });
    expect(store.getState().color).toBe("#00ff00");
    store.getState().setColor("#123456");
    press({ key: ",", code: "Comma" });
    expect(store.getState().color).toBe("#00ff00");
    press({ key: "2" });
    expect(store.getState().color).toBe("#ff0000");
    press({ key: "9" });
    expect(store.getState().color).toBe("#ff0000");
    store.getState().setActiveColorSlot("secondary");
    press({ key: "1" });
    expect([store.getState().color, store.getState().secondaryColor]).toEqual(["#ff0000", "#000000"]);
  });

  it("swaps and resets the colour pair", () => {
    store.getState().setColor("#ff0000");
    press({ key: "x" });
    expect(store.getState().secondaryColor).toBe("#ff0000");
    press({ key: "d" });
    expect([store.getState().color, store.getState().secondaryAlpha]).toEqual(["#000000", 0]);
  });

  it("ends the open stroke before choosing a tool", () => {
    engine.beginStroke();
    engine.setPixel(0, 0, RED);
    press({ key: "e" });
    expect(engine.hasPendingStroke).toBe(false);
    expect(engine.canUndo).toBe(true);
  });
});
