// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { setLanguage, setupI18n } from "../i18n";
import { testEngine, testProject } from "../model/engine-fixtures";
import type { EditorEngine } from "../model/engine";
import { OnionSettingsDialog } from "./OnionSettingsDialog";
import { ONION_CONCERN, resetOnionRecord, useOnionSettings } from "./onion-settings";
import { DEFAULT_ONION, ONION_STORAGE_KEY, type OnionSettings } from "./overlays";
import { recordText } from "../settings/settings-record";
import { DEFAULT_SHORTCUTS, type ShortcutBindings } from "../keys/shortcuts";
import { CanvasViewport } from "./CanvasViewport";
import { CanvasToolbar, toolCaptionKey } from "./CanvasWorkspace";
import { PixelCanvas } from "./PixelCanvas";
import { SelectionActionBar, transformAction } from "./SelectionActionBar";
import { DEFAULT_TOOL_STATE, useToolStore } from "./tool-store";
import { ToolButtons, ToolRail } from "./ToolRail";

const onionText = (settings: OnionSettings) => recordText(ONION_CONCERN, settings);

const RED = 0xff0000ff;

beforeAll(() => {
  setupI18n("en");
  // jsdom has no 2D context; the canvas draws nothing here and tests what it lays out.
  HTMLCanvasElement.prototype.getContext = (() => null) as never;
});
beforeEach(async () => {
  localStorage.clear();
  resetOnionRecord();
  await setLanguage("en");
  useToolStore.setState({ ...DEFAULT_TOOL_STATE, canvasScope: { frames: "current", layers: "current" } });
});
afterEach(() => {
  cleanup();
  document.body.replaceChildren();
});

const tools = () => useToolStore.getState();

describe("tool buttons", () => {
  it("label tools with the user's chords and follow the selection tool", () => {
    render(<ToolButtons shortcuts={{ ...DEFAULT_SHORTCUTS, select: "Shift+S" }} />);
    expect(screen.getByRole("button", { name: "Pencil (B)" }).getAttribute("aria-pressed")).toBe("true");
    const select = document.querySelector<HTMLButtonElement>('[data-tool="select"]')!;
    expect(select.title.endsWith("(Shift+S)")).toBe(true);
    act(() => tools().setSelectionOptions({ selectionTool: "wand" }));
    expect(select.title.startsWith("Magic wand") || select.title.includes("(Shift+S)")).toBe(true);
    fireEvent.click(select);
    expect(tools().tool).toBe("select");
  });
});

describe("tool options rail", () => {
  const renderRail = (onChange = vi.fn()) => {
    render(<ToolRail shortcuts={DEFAULT_SHORTCUTS} onChange={onChange} />);
    return onChange;
  };
  const button = (name: string) => screen.getByRole("button", { name });

  it("shows pixel-perfect pressed only at size 1 without dithering", () => {
    act(() => tools().togglePixelPerfect());
    renderRail();
    expect(button("Pixel perfect").getAttribute("aria-pressed")).toBe("true");
    act(() => tools().setBrushSize(4));
    expect(button("Pixel perfect").getAttribute("aria-pressed")).toBe("false");
    expect(button("Pixel perfect")).toHaveProperty("disabled", true);
    expect(tools().pixelPerfect).toBe(true);
    act(() => tools().setBrushSize(1));
    expect(button("Pixel perfect").getAttribute("aria-pressed")).toBe("true");
  });

  it.each([
    [{}, "Brush size · [ smaller · ] larger"],
    [{ brushSmaller: "Shift+9", brushLarger: "Shift+0" }, "Brush size · Shift+9 smaller · Shift+0 larger"],
  ])("names the user's size keys (%j)", (chords, hint) => {
    render(<ToolRail shortcuts={{ ...DEFAULT_SHORTCUTS, ...chords }} onChange={vi.fn()} />);
    expect(screen.getByRole("slider", { name: "Brush size" }).title).toBe(hint);
    expect(document.querySelector(".rail-help")!.textContent).toBe(hint);
  });

  it("disables two-colour dithering and hides opacity for the eraser", () => {
    act(() => tools().setTool("eraser"));
    renderRail();
    expect(document.querySelector('[data-dither="twoColor"]')!.closest("button")).toHaveProperty("disabled", true);
    expect(screen.queryByRole("slider", { name: "Brush opacity" })).toBeNull();
  });

  it.each([
    [32, -100, 32],
    [1, 100, 1],
    [5, -100, 6],
    [5, 100, 4],
  ])("the wheel over the size slider from %i (delta %i) gives %i", (from, delta, to) => {
    act(() => tools().setBrushSize(from));
    const onChange = renderRail();
    const slider = document.querySelector<HTMLInputElement>('input[type="range"][max="32"]')!;
    act(() => {
      slider.dispatchEvent(new WheelEvent("wheel", { deltaY: delta, bubbles: true, cancelable: true }));
    });
    expect(tools().brushSize).toBe(to);
    expect(onChange).toHaveBeenCalled();
  });

  it("sums small smooth-scroll deltas over the size slider into single steps", () => {
    act(() => tools().setBrushSize(5));
    renderRail();
    const slider = document.querySelector<HTMLInputElement>('input[type="range"][max="32"]')!;
    act(() => {
      for (let i = 0; i < 12; i++) slider.dispatchEvent(new WheelEvent("wheel", { deltaY: -10, bubbles: true, cancelable: true }));
    });
    expect(tools().brushSize).toBe(7);
  });

  it("ends the stroke before an option change, not before selection options", () => {
    act(() => tools().setTool("select"));
    const onChange = renderRail();
    fireEvent.click(button("Add to selection"));
    expect(tools().selectionMode).toBe("add");
    expect(onChange).not.toHaveBeenCalled();
    act(() => tools().setTool("fill"));
    fireEvent.click(button("Replace exact color"));
    expect(tools().exactReplace).toBe(true);
    expect(onChange).toHaveBeenCalledTimes(1);
  });
});

describe("selection action bar", () => {
  let engine: EditorEngine;
  const renderBar = (shortcuts: ShortcutBindings = DEFAULT_SHORTCUTS, dialogs = { onCelOperation: vi.fn(), onTransform: vi.fn() }) => {
    const edit = (change: () => void) => act(change);
    render(<SelectionActionBar engine={engine} shortcuts={shortcuts} disabled={false} edit={edit} {...dialogs} />);
  };
  const action = (name: string) => document.querySelector<HTMLButtonElement>(`[data-action="${name}"]`)!;

  beforeEach(() => {
    engine = testEngine(2, 1, 16, 16);
  });

  it("shows the current layer without a selection and the size with one", () => {
    renderBar({ ...DEFAULT_SHORTCUTS, deselect: "Ctrl+Shift+D" });
    expect(document.querySelector(".selection-size")!.textContent).toBe("Current layer");
    expect(document.querySelector(".deselect-button")).toBeNull();
    act(() => engine.setSelection({ x: 0, y: 0, width: 16, height: 8 }));
    expect(document.querySelector(".selection-size")!.textContent).toContain("16 × 8 px");
    expect(document.querySelector<HTMLButtonElement>(".deselect-button")!.title).toMatch(/\(Esc \/ Ctrl\+Shift\+D\)$/);
    fireEvent.click(document.querySelector(".deselect-button")!);
    expect(engine.selection).toBeNull();
  });

  it("labels the actions with the user's chords, and those without a command with none", () => {
    renderBar({ ...DEFAULT_SHORTCUTS, selectAll: "Shift+A", paste: "Ctrl+Shift+1" });
    act(() => engine.setSelection({ x: 0, y: 0, width: 2, height: 2 }));
    const deselect = document.querySelector<HTMLButtonElement>(".deselect-button")!;
    expect([deselect.title, deselect.querySelector("kbd")!.textContent]).toEqual(["Deselect (Esc / Ctrl+D)", "Esc"]);
    const labels = ["selectAll", "copy", "cut", "paste", "invertSelection", "clearPixels"].map((name) => [action(name).title, action(name).textContent]);
    expect(labels).toEqual([
      ["Select all (Shift+A)", "Select all"],
      ["Copy selection/layer (Ctrl+C)", "Copy selection/layer"],
      ["Cut selection/layer (Ctrl+X)", "Cut selection/layer"],
      ["Paste (Ctrl+Shift+1)", "Paste"],
      ["Invert selection", "Invert selection"],
      ["Clear pixels", "Clear pixels"],
    ]);
  });

  it("opens the dialogs from their buttons, disabled only while no layer can take them", () => {
    const dialogs = { onCelOperation: vi.fn(), onTransform: vi.fn() };
    renderBar(DEFAULT_SHORTCUTS, dialogs);
    const state = () => ["canvasTransform", "cloneToFrames", "centerContent"].map((name) => [action(name).disabled, action(name).title]);
    expect(state()).toEqual([
      [false, "Batch transform"],
      [false, "Clone to frames"],
      [false, "Center content"],
    ]);
    fireEvent.click(action("canvasTransform"));
    fireEvent.click(action("centerContent"));
    expect([dialogs.onTransform.mock.calls.length, dialogs.onCelOperation.mock.calls]).toEqual([1, [["center"]]]);
    act(() => engine.updateLayer(0, { locked: true }));
    expect(state().map(([off]) => off)).toEqual([true, true, true]);
  });

  it("enables paste after a copy; paste switches to moving the pasted pixels", () => {
    useToolStore.setState({ moveWhole: true });
    renderBar();
    expect(action("paste").disabled).toBe(true);
    engine.pixels[0] = RED;
    act(() => engine.setSelection({ x: 0, y: 0, width: 1, height: 1 }));
    fireEvent.click(action("copy"));
    expect(action("paste").disabled).toBe(false);
    fireEvent.click(action("paste"));
    expect([tools().tool, tools().moveWhole]).toEqual(["move", false]);
  });

  it("Alt-click on rotate turns counter-clockwise; Shift+Alt on flipX flips every frame vertically", () => {
    engine.document.frames[0].cels[0][0] = RED;
    engine.document.frames[1].cels[0][0] = RED;
    renderBar();
    fireEvent.click(action("rotate"), { altKey: true });
    expect(engine.document.frames[0].cels[0][15 * 16]).toBe(RED);
    fireEvent.click(action("flipX"), { altKey: true, shiftKey: true });
    expect(engine.document.frames[0].cels[0][0]).toBe(RED);
    expect(engine.document.frames[1].cels[0][15 * 16]).toBe(RED);
  });

  it.each([
    ["rotate", {}, { canvas: false, kind: "rotate" }],
    ["rotate", { alt: true }, { canvas: false, kind: "rotateCCW" }],
    ["flipX", { alt: true }, { canvas: false, kind: "flipY" }],
    ["flipY", { ctrl: true }, { canvas: true, kind: "flipY", frames: "current", layers: "editable" }],
    ["flipX", { shift: true, alt: true }, { canvas: true, kind: "flipY", frames: "all", layers: "current" }],
  ] as const)("transformAction %s with %o", (button, mods, expected) =>
    expect(transformAction(button, { alt: false, shift: false, ctrl: false, ...mods })).toEqual(expected));
});

describe("onion settings", () => {
  function Harness({ onionWasOff }: { onionWasOff?: () => void }) {
    const onion = useOnionSettings();
    const [open, setOpen] = useState(true);
    return (
      <>
        <output data-testid="settings">{JSON.stringify(onion.settings)}</output>
        <output data-testid="warning">{onion.warning}</output>
        {open ? (
          <OnionSettingsDialog
            settings={onion.settings}
            raw={onion.raw}
            warning={onion.warning}
            onSave={(settings, raw) => {
              const answer = onion.save(settings, raw);
              if (!answer) onionWasOff?.();
              return answer;
            }}
            onClose={() => setOpen(false)}
          />
        ) : (
          <button type="button" onClick={() => setOpen(true)}>
            reopen
          </button>
        )}
      </>
    );
  }
  const field = (label: string) => screen.getByLabelText(label) as HTMLInputElement;

  it.each([
    ["a fifth key", '{"version":1,"settings":{"previous":1,"next":0,"opacity":25,"style":"tinted","x":1}}'],
    ["version 2", '{"version":2,"settings":{"previous":1,"next":0,"opacity":25,"style":"tinted"}}'],
    ["too long", " ".repeat(2049)],
  ])("a stored record with %s loads the defaults with a warning", (_name, text) => {
    localStorage.setItem(ONION_STORAGE_KEY, text);
    render(<Harness />);
    expect(JSON.parse(screen.getByTestId("settings").textContent!)).toEqual(DEFAULT_ONION);
    expect(screen.getByTestId("warning").textContent).toBe("onionLoadFailed");
  });

  it("refuses invalid counts and saves valid settings in the record's order", () => {
    const turnedOn = vi.fn();
    render(<Harness onionWasOff={turnedOn} />);
    fireEvent.change(field("Previous frames"), { target: { value: "0" } });
    expect(screen.getByRole("button", { name: "Apply" })).toHaveProperty("disabled", true);
    fireEvent.change(field("Next frames"), { target: { value: "2" } });
    fireEvent.click(screen.getByRole("button", { name: "Apply" }));
    expect(localStorage.getItem(ONION_STORAGE_KEY)).toBe(onionText({ previous: 0, next: 2, opacity: 25, style: "tinted" }));
    expect(turnedOn).toHaveBeenCalledTimes(1);
  });

  it("answers a conflict when another window saved meanwhile, and shows its values on reopening", () => {
    render(<Harness />);
    const theirs = onionText({ previous: 3, next: 1, opacity: 60, style: "original" });
    localStorage.setItem(ONION_STORAGE_KEY, theirs);
    fireEvent.click(screen.getByRole("button", { name: "Apply" }));
    expect(document.querySelector(".onion-error")!.textContent).toMatch(/Another window changed onion skin settings/);
    expect(screen.getByTestId("warning").textContent).toBe("onionStorageConflict");
    expect(localStorage.getItem(ONION_STORAGE_KEY)).toBe(theirs);
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    fireEvent.click(screen.getByRole("button", { name: "reopen" }));
    expect(field("Previous frames").value).toBe("3");
  });
});

describe("pixel canvas", () => {
  it("shows a blocked cursor with the hidden-layer hint; select is not blocked", () => {
    const engine = testEngine(1, 1, 8, 8);
    engine.document.layers[0].visible = false;
    render(<PixelCanvas engine={engine} />);
    const root = document.querySelector<HTMLElement>(".pixel-surface")!;
    expect(root.dataset.cursor).toBe("blocked");
    expect(root.title).toBe("This layer is hidden. Show it to draw.");
    expect(root.style.getPropertyValue("--canvas-cursor")).toBe("not-allowed");
    act(() => tools().setTool("select"));
    expect(root.dataset.cursor).toBe("select");
    expect(root.classList.contains("tool-select")).toBe(true);
  });

  it("draws the grid from zoom 6 and the tile outline in tile mode", () => {
    const engine = testEngine(1, 1, 8, 8);
    render(<PixelCanvas engine={engine} />);
    expect(document.querySelector(".pixel-grid")).not.toBeNull();
    act(() => tools().setView({ zoom: 4 }));
    expect(document.querySelector(".pixel-grid")).toBeNull();
    act(() => tools().toggleTiled());
    const root = document.querySelector<HTMLElement>(".pixel-surface")!;
    expect(root.dataset.tiled).toBe("true");
    expect(root.style.width).toBe("96px");
    expect(document.querySelector(".tile-original-outline")).not.toBeNull();
    expect(document.querySelector(".canvas-operation-scope")!.textContent).toContain("Tiled drawing");
  });

  it.each([
    ["the drawing canvas", {}],
    ["a preview", { preview: true }],
    ["a thumbnail", { preview: true, thumbnail: true, frameId: "f0" }],
  ])("%s asks for another document's picture only after the next frame", async (_, props) => {
    const frames: Array<() => void> = [];
    vi.stubGlobal("requestAnimationFrame", (callback: () => void) => frames.push(callback));
    const engine = testEngine(1, 1, 8, 8);
    render(<PixelCanvas engine={engine} {...props} />);
    const nextTask = () => act(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));
    for (const callback of frames.splice(0)) callback();
    await nextTask();
    const asked = vi.spyOn(engine, "compositeAtHand");
    act(() => engine.replace(testProject(1, 2, 16, 16)));
    await nextTask();
    expect(asked).not.toHaveBeenCalled();
    for (const callback of frames.splice(0)) callback();
    await nextTask();
    expect(asked).toHaveBeenCalled();
    expect(asked.mock.results.every((result) => result.value?.length === 256)).toBe(true);
    vi.unstubAllGlobals();
  });

  it("read-only instances are sized for thumbnails and show no overlays", () => {
    const engine = testEngine(1, 1, 32, 16);
    engine.setSelection({ x: 0, y: 0, width: 2, height: 2 });
    render(<PixelCanvas engine={engine} preview thumbnail thumbnailSize={64} />);
    const root = document.querySelector<HTMLElement>(".pixel-surface")!;
    expect(root.classList.contains("is-preview")).toBe(true);
    expect(root.style.width).toBe("64px");
    expect(document.querySelector(".selection-outline")).toBeNull();
  });
});

describe("canvas viewport", () => {
  beforeAll(() => {
    Object.defineProperty(HTMLElement.prototype, "clientWidth", { configurable: true, get: () => 1000 });
    Object.defineProperty(HTMLElement.prototype, "clientHeight", { configurable: true, get: () => 700 });
  });

  it("keeps the default zoom for the first document, fits on a fit request and on tile mode changes", () => {
    const { rerender } = render(<CanvasViewport width={32} height={32} epoch={0} busy={false} />);
    expect(tools().zoom).toBe(12);
    act(() => tools().setView({ panX: 40, panY: 5 }));
    act(() => tools().toggleTiled());
    expect([tools().zoom, tools().panX, tools().panY]).toEqual([6, 0, 0]);
    act(() => tools().toggleTiled());
    expect(tools().zoom).toBe(16);
    act(() => tools().setZoom(2));
    act(() => tools().requestFit());
    expect(tools().zoom).toBe(16);
    act(() => tools().setZoom(2));
    rerender(<CanvasViewport width={1024} height={1024} epoch={1} busy={false} />);
    expect(tools().zoom).toBe(0.5);
  });

  it("keeps a preset view when its document arrives; a size change or a fit request fits again", () => {
    const { rerender } = render(<CanvasViewport width={32} height={32} epoch={1} busy={false} />);
    expect(tools().zoom).toBe(16);
    act(() => tools().setView({ panX: 30, panY: -4 }));
    act(() => tools().presetView(2, 3));
    rerender(<CanvasViewport width={100} height={50} epoch={2} busy={false} />);
    expect([tools().zoom, tools().panX, tools().panY]).toEqual([3, 0, 0]);
    rerender(<CanvasViewport width={100} height={60} epoch={2} busy={false} />);
    expect(tools().zoom).toBe(8);
    act(() => {
      tools().presetView(3, 12);
      tools().requestFit();
    });
    rerender(<CanvasViewport width={100} height={60} epoch={3} busy={false} />);
    expect(tools().zoom).toBe(8);
  });

  it("sizes the centre element by zoom and tiles and shows the pan state classes", () => {
    render(
      <CanvasViewport width={10} height={20} epoch={0} busy>
        <span />
      </CanvasViewport>,
    );
    const centre = document.querySelector<HTMLElement>(".canvas-center")!;
    expect([centre.style.width, centre.style.height]).toEqual(["120px", "240px"]);
    const viewport = document.querySelector(".canvas-viewport")!;
    expect(viewport.className).toBe("canvas-viewport navigable is-busy");
  });
});

describe("canvas toolbar", () => {
  it("shows the zoom, stops at the ends of the scale and asks the root for the onion settings and the resize dialog", () => {
    const open = vi.fn();
    const resize = vi.fn();
    render(<CanvasToolbar busy={false} playing={false} dialogOpen={false} shortcuts={DEFAULT_SHORTCUTS} onOnionSettings={open} onResize={resize} />);
    act(() => tools().setView({ zoom: 0.125 }));
    expect(document.querySelector(".zoom-value")!.textContent).toBe("12.5%");
    expect(screen.getByRole("button", { name: "Zoom out" })).toHaveProperty("disabled", true);
    fireEvent.click(screen.getByRole("button", { name: "Zoom in" }));
    expect(tools().zoom).toBe(0.25);
    fireEvent.click(screen.getByRole("button", { name: "Onion skin settings" }));
    expect(open).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole("button", { name: "Canvas size & scale" }));
    expect(resize).toHaveBeenCalledTimes(1);
  });

  it.each([
    [{}, "Fit canvas (F)"],
    [{ fitCanvas: "Shift+F" }, "Fit canvas (Shift+F)"],
  ])("names the fit button with the user's chord (%j)", (chords, label) => {
    render(<CanvasToolbar busy={false} playing={false} dialogOpen shortcuts={{ ...DEFAULT_SHORTCUTS, ...chords }} onOnionSettings={vi.fn()} onResize={vi.fn()} />);
    expect(screen.getByRole("button", { name: label }).title).toBe(label);
    expect(screen.getByRole("button", { name: "Onion skin settings" })).toHaveProperty("disabled", true);
    expect(screen.getByRole("button", { name: "Canvas size & scale" })).toHaveProperty("disabled", true);
  });

  it("lays out the controls in their order; tile mode waits while playing, the view controls never do", () => {
    act(() => tools().setView({ zoom: 12 }));
    act(() => tools().toggleTiled());
    render(<CanvasToolbar busy playing dialogOpen={false} shortcuts={DEFAULT_SHORTCUTS} onOnionSettings={vi.fn()} onResize={vi.fn()} />);
    const controls = document.querySelector(".canvas-controls")!;
    const order = [...controls.children].map((element) => element.getAttribute("aria-label") ?? element.textContent);
    expect(order).toEqual(["Canvas size & scale", "Onion skin", "Onion skin settings", "Tiled drawing", "Show original bounds", "Pixel grid", "Fit canvas (F)", "Zoom out", "Zoom", "Zoom in"]);
    const disabled = (name: string) => (screen.getByRole("button", { name }) as HTMLButtonElement).disabled;
    expect(["Tiled drawing", "Onion skin", "Pixel grid", "Fit canvas (F)", "Zoom out", "Zoom in"].map(disabled)).toEqual([true, false, false, false, false, false]);
    expect(document.querySelector(".zoom-value")!.textContent).toBe("1200%");
  });

  it.each([
    ["pencil", "lighten", "rectangle", "tone_lighten"],
    ["select", "paint", "lasso", "lasso"],
    ["select", "paint", "rectangle", "select"],
    ["fill", "darken", "wand", "fill"],
  ])("caption of %s (%s, %s) is %s", (tool, mode, selectionTool, key) => expect(toolCaptionKey(tool, mode, selectionTool)).toBe(key));
});
