// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { setupI18n } from "../i18n";
import type { EditorEngine } from "../model/engine";
import { testEngine } from "../model/engine-fixtures";
import * as canvasChanges from "../model/algorithms/canvas-changes";
import { BatchTransformDialog } from "./BatchTransformDialog";
import { CelOperationDialog } from "./CelOperationDialog";
import { ResizeCanvasDialog } from "./ResizeCanvasDialog";

// The batch-transform dialog's expensive step, counted.
vi.mock("../model/algorithms/canvas-changes", async (original) => {
  const actual = await original<typeof import("../model/algorithms/canvas-changes")>();
  return { ...actual, transformCanvasCels: vi.fn(actual.transformCanvasCels) };
});

const RED = 0xff0000ff;

beforeAll(() => {
  setupI18n("en");
  // jsdom has no 2D context: previews draw nothing here.
  HTMLCanvasElement.prototype.getContext = (() => null) as never;
});
afterEach(cleanup);

/** The hidden select inside the field whose label starts with `text`. */
function selectOf(text: string): HTMLSelectElement {
  const label = [...document.querySelectorAll("label")].find((element) => element.textContent?.startsWith(text));
  const select = label?.querySelector("select");
  if (!select) throw new Error(`no select labelled ${text}`);
  return select;
}
const choose = (text: string, value: string) => fireEvent.change(selectOf(text), { target: { value } });
const button = (name: string | RegExp) => screen.getByRole("button", { name }) as HTMLButtonElement;
const shows = (text: string | RegExp) => screen.queryByText(text) !== null;

/** Pixels of the current layer's cel in each frame, so clone and center have something to do. */
function paint(engine: EditorEngine, frame: number, x: number, y: number, value = RED): void {
  engine.document.frames[frame].cels[engine.layerIndex][y * engine.document.width + x] = value;
  engine.invalidate();
}

describe("cel-operation dialog", () => {
  const open = (engine: EditorEngine, kind: "clone" | "center") => {
    const onApply = vi.fn();
    const onClose = vi.fn();
    render(<CelOperationDialog engine={engine} kind={kind} onApply={onApply} onClose={onClose} />);
    return { onApply, onClose };
  };
  const apply = (kind: "clone" | "center") => button(kind === "clone" ? "Overwrite and clone" : "Apply centering");

  it("clones to all other frames by default and answers the operation", () => {
    const engine = testEngine(3);
    paint(engine, 0, 1, 1);
    const { onApply } = open(engine, "clone");
    expect(selectOf("Target frames").value).toBe("all");
    expect(shows("2 target frames · 2 will change")).toBe(true);
    // The preview starts on the first frame that is not the source.
    expect(selectOf("Preview frame").value).toBe("1");
    expect(selectOf("Preview frame").options[1].text).toBe("Frame 2 · Target");
    fireEvent.click(apply("clone"));
    expect(onApply).toHaveBeenCalledWith({ kind: "clone", targets: "all" });
  });

  it("starts on the selected frames when several are selected", () => {
    const engine = testEngine(4);
    engine.selectFrame(2, "toggle");
    open(engine, "center");
    expect(selectOf("Target frames").value).toBe("selected");
    expect(selectOf("Alignment").value).toBe("together");
    // Center previews the current frame (a toggled frame becomes current).
    expect(selectOf("Preview frame").value).toBe(String(engine.frameIndex));
  });

  it("has nothing to clone to in a one-frame document", () => {
    const engine = testEngine(1);
    paint(engine, 0, 0, 0);
    open(engine, "clone");
    expect(shows("0 target frames · 0 will change")).toBe(true);
    expect(shows("Nothing needs to change.")).toBe(true);
    expect(apply("clone").disabled).toBe(true);
    expect(selectOf("Preview frame").value).toBe("0");
  });

  it("warns of an empty source and of a locked layer", () => {
    const engine = testEngine(2);
    paint(engine, 1, 2, 2);
    open(engine, "clone");
    expect(shows(/Empty source/)).toBe(true);
    expect(apply("clone").disabled).toBe(false);
    cleanup();
    engine.document.layers[0].locked = true;
    open(engine, "center");
    expect(shows("The current layer is locked or hidden.")).toBe(true);
    expect(apply("center").disabled).toBe(true);
  });

  it("goes stale on any change of state, frame, layer, selection or document, and back on undo", () => {
    const engine = testEngine(3, 2);
    paint(engine, 0, 0, 0);
    open(engine, "center");
    const stale = () => shows("The project changed. Close and reopen this dialog.");
    expect(stale()).toBe(false);
    expect(apply("center").disabled).toBe(false);

    act(() => {
      engine.setPixel(2, 2, RED);
      engine.endStroke();
    });
    expect(stale()).toBe(true);
    expect(apply("center").disabled).toBe(true);
    act(() => engine.undo());
    expect(stale()).toBe(false);
    expect(apply("center").disabled).toBe(false);

    const changes: Array<[string, () => void, () => void]> = [
      ["current frame", () => engine.selectFrame(1), () => engine.selectFrame(0)],
      ["current layer", () => engine.selectLayer(1), () => engine.selectLayer(0)],
      ["frame selection", () => engine.selectFrame(2, "toggle"), () => engine.selectFrame(2, "toggle")],
    ];
    for (const [what, change, back] of changes) {
      act(change);
      expect(stale(), what).toBe(true);
      act(back);
      expect(stale(), `${what} back`).toBe(false);
    }
    act(() => engine.replace(engine.document));
    expect(stale()).toBe(true);
  });
});

describe("batch-transform dialog", () => {
  const open = (engine: EditorEngine) => {
    const onApply = vi.fn();
    render(<BatchTransformDialog engine={engine} onApply={onApply} onClose={vi.fn()} />);
    return onApply;
  };
  const apply = () => button("Apply transform");
  const clipWarning = () => shows(/Canvas dimensions stay fixed/);

  it("warns of clipping only for a quarter turn of an oblong canvas", () => {
    open(testEngine(1, 1, 32, 16));
    expect(clipWarning()).toBe(false);
    choose("Transform", "rotateCW");
    expect(clipWarning()).toBe(true);
    choose("Transform", "flipY");
    expect(clipWarning()).toBe(false);
    cleanup();
    open(testEngine(1, 1, 16, 16));
    choose("Transform", "rotateCCW");
    expect(clipWarning()).toBe(false);
  });

  it("cannot apply when every target cel is symmetric", () => {
    const engine = testEngine(2, 1, 4, 4);
    paint(engine, 0, 0, 1);
    paint(engine, 0, 3, 1);
    const onApply = open(engine);
    expect(shows("0 layer-frames will change")).toBe(true);
    expect(shows("Nothing needs to change.")).toBe(true);
    expect(apply().disabled).toBe(true);
    choose("Transform", "flipY");
    expect(shows("1 layer-frames will change")).toBe(true);
    expect(selectOf("Preview frame").options[0].text).toBe("Frame 1 · ✓");
    expect(selectOf("Preview frame").options[1].text).toBe("Frame 2");
    fireEvent.click(apply());
    expect(onApply).toHaveBeenCalledWith({ kind: "flipY", frames: "current", layers: "current" });
  });

  it("computes the changes once per engine revision, not per preview choice", () => {
    const engine = testEngine(3, 2, 8, 8);
    paint(engine, 0, 1, 1);
    const counted = vi.mocked(canvasChanges.transformCanvasCels);
    counted.mockClear();
    open(engine);
    const initial = counted.mock.calls.length;
    expect(initial).toBeGreaterThan(0);
    fireEvent.change(screen.getByRole("slider"), { target: { value: "2.5" } });
    choose("Preview frame", "2");
    fireEvent.click(screen.getByRole("checkbox"));
    fireEvent.click(button("Fit canvas"));
    expect(counted.mock.calls.length).toBe(initial);
    act(() => {
      engine.setPixel(2, 2, RED);
      engine.endStroke();
    });
    expect(counted.mock.calls.length).toBe(initial + 1);
    choose("Layer scope", "editable");
    expect(counted.mock.calls.length).toBe(initial + 2);
  });
});

describe("resize dialog", () => {
  const open = (engine: EditorEngine, onApply = vi.fn()) => {
    render(<ResizeCanvasDialog document={engine.document} frameIndex={0} selection={engine.selection} onApply={onApply} onClose={vi.fn()} />);
    return onApply;
  };
  const field = (name: "Width" | "Height") => screen.getByRole("spinbutton", { name }) as HTMLInputElement;
  const type = (name: "Width" | "Height", value: string) => fireEvent.change(field(name), { target: { value } });
  const apply = () => button("Apply to all frames");
  const invalid = () => shows(/Width and height must be integers from 1–1024/);
  const trims = () => shows(/Some content will be cropped/);

  it("refuses sizes outside 1..1024 and totals above the document limit", () => {
    const engine = testEngine(4, 2, 32, 32);
    open(engine);
    expect(apply().disabled).toBe(true); // unchanged
    type("Width", "2000");
    expect(invalid()).toBe(true);
    expect(apply().disabled).toBe(true);
    type("Width", "1024");
    type("Height", "1024");
    // 1024 x 1024 x 2 layers x 4 frames is twice the limit.
    expect(invalid()).toBe(true);
    expect(shows("Total pixels — / 4,194,304")).toBe(true);
    type("Height", "512");
    expect(invalid()).toBe(false);
    expect(shows("Total pixels 4,194,304 / 4,194,304")).toBe(true);
    type("Width", "");
    expect(invalid()).toBe(true);
  });

  it("keeps the ratio in scale mode, never going below 1", () => {
    const engine = testEngine(1, 1, 64, 32);
    const onApply = open(engine);
    choose("Resize mode", "scale");
    type("Width", "10");
    expect(field("Height").value).toBe("5");
    type("Width", "1");
    expect(field("Height").value).toBe("1");
    fireEvent.click(button("3×"));
    expect([field("Width").value, field("Height").value]).toEqual(["192", "96"]);
    expect(trims()).toBe(false);
    fireEvent.click(apply());
    expect(onApply).toHaveBeenCalledWith({ mode: "scale", width: 192, height: 96 });
  });

  it("places the old canvas by the anchor and warns when shrinking cuts it", () => {
    const engine = testEngine(1, 1, 10, 10);
    const onApply = open(engine);
    type("Width", "15");
    type("Height", "5");
    expect(shows("Content offset: X 2 / Y -3 px")).toBe(true);
    expect(trims()).toBe(true);
    fireEvent.click(button("Bottom right"));
    expect(shows("Content offset: X 5 / Y -5 px")).toBe(true);
    fireEvent.click(button("Top left"));
    expect(shows("Content offset: X 0 / Y 0 px")).toBe(true);
    fireEvent.click(apply());
    expect(onApply).toHaveBeenCalledWith({ mode: "canvas", width: 15, height: 5, offsetX: 0, offsetY: 0 });
  });

  it("crops to a wand selection's bounding box and to the content", () => {
    const engine = testEngine(2, 1, 32, 32);
    paint(engine, 1, 3, 4);
    paint(engine, 0, 20, 9);
    // A masked selection: its box is what counts.
    engine.setSelection({ x: 5, y: 6, width: 3, height: 2, mask: new Uint8Array([1, 0, 1, 0, 1, 0]) });
    open(engine);
    fireEvent.click(button("Crop to current selection"));
    expect([field("Width").value, field("Height").value]).toEqual(["3", "2"]);
    expect(shows("Content offset: X -5 / Y -6 px")).toBe(true);
    expect(trims()).toBe(true);
    // The crop replaces the anchor: none shows pressed.
    expect(button("Center").getAttribute("aria-pressed")).toBe("false");
    fireEvent.click(button("Crop transparent margins to content"));
    expect([field("Width").value, field("Height").value]).toEqual(["18", "6"]);
    expect(shows("Content offset: X -3 / Y -4 px")).toBe(true);
  });

  it("leaves crop buttons disabled without a selection or content", () => {
    open(testEngine(1, 1, 8, 8));
    expect(button("Crop to current selection").disabled).toBe(true);
    expect(button("Crop transparent margins to content").disabled).toBe(true);
  });

  it("stays open and says so when applying fails", () => {
    const engine = testEngine(1, 1, 8, 8);
    open(engine, vi.fn(() => {
      throw new Error("Invalid resize dimensions or capacity");
    }));
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    type("Width", "9");
    fireEvent.click(apply());
    expect(shows(/Could not finish resizing/)).toBe(true);
    type("Width", "10");
    expect(shows(/Could not finish resizing/)).toBe(false);
  });
});
