import { beforeEach, describe, expect, it } from "vitest";
import { compositeFrame } from "../model/composite";
import { testEngine } from "../model/engine-fixtures";
import type { EditorEngine } from "../model/engine";
import type { Point, Rect } from "../model/algorithms/geometry";
import { GestureController, NO_MODIFIERS, mapClientToPixel, type CanvasRenderer, type Modifiers } from "./gesture-controller";
import { StrokeCompositor } from "./surface";
import { createToolStore } from "./tool-store";

const RED = 0xff0000ff;
const GREEN = 0x00ff00ff;

/** Records what the controller asks to draw and keeps an incremental composite to check against a full one. */
class RecordingRenderer implements CanvasRenderer {
  refreshes = 0;
  previews: Uint32Array[] = [];
  regions: Rect[] = [];
  compositor: StrokeCompositor | null = null;
  mismatches = 0;
  constructor(private readonly engine: () => EditorEngine) {}
  refresh(): void {
    this.refreshes++;
  }
  showComposite(pixels: Uint32Array): void {
    this.previews.push(pixels);
  }
  strokeRegion(rect: Rect): void {
    const e = this.engine();
    this.regions.push(rect);
    if (this.compositor && this.compositor.matches(e.document, e.frameIndex, e.layerIndex, null)) this.compositor.update(rect);
    else this.compositor = new StrokeCompositor(e.document, e.frameIndex, e.layerIndex, null);
    const full = compositeFrame(e.document, e.frameIndex);
    if (!full.every((value, i) => value === this.compositor!.image[i])) this.mismatches++;
  }
  endStrokeView(): void {
    this.compositor = null;
  }
  clearOverlay(): void {}
  drawBrushPreview(): void {}
}

let engine: EditorEngine;
let store: ReturnType<typeof createToolStore>;
let renderer: RecordingRenderer;
let controller: GestureController;
let errors: unknown[];

function setup(frames = 1, layers = 1, width = 16, height = 16) {
  engine = testEngine(frames, layers, width, height);
  store = createToolStore();
  store.getState().setColor("#ff0000");
  store.getState().setSecondaryColor("#00ff00");
  renderer = new RecordingRenderer(() => engine);
  errors = [];
  controller = new GestureController({ engine, tools: () => store.getState(), renderer, onError: (e) => errors.push(e) });
  engine.subscribe(() => controller.engineChanged());
}

const mods = (patch: Partial<Modifiers> = {}): Modifiers => ({ ...NO_MODIFIERS, ...patch });
const at = (x: number, y: number): Point => ({ x, y });
const pixel = (x: number, y: number, frame = 0, layer = 0) => engine.document.frames[frame].cels[layer][y * engine.document.width + x];
const painted = (frame = 0, layer = 0): string[] => {
  const out: string[] = [];
  const { width } = engine.document;
  engine.document.frames[frame].cels[layer].forEach((v, i) => {
    if (v !== 0) out.push(`${i % width},${Math.floor(i / width)}`);
  });
  return out;
};

function drag(points: Point[], button = 0, m: Modifiers = mods()) {
  controller.pointerDown(points[0], button, m);
  for (const p of points.slice(1)) controller.pointerMove(p, m);
  controller.pointerUp(points[points.length - 1], button, m);
}

beforeEach(() => setup());

describe("pencil and eraser", () => {
  it("a drag paints the segment without gaps as one history entry", () => {
    drag([at(1, 1), at(5, 1)]);
    expect(painted()).toEqual(["1,1", "2,1", "3,1", "4,1", "5,1"]);
    expect(engine.undoStack.length).toBe(1);
    expect(errors).toEqual([]);
  });

  it("cancelling before release restores every pixel and leaves no entry", () => {
    controller.pointerDown(at(1, 1), 0, mods());
    controller.pointerMove(at(6, 4), mods());
    controller.cancel();
    expect(painted()).toEqual([]);
    expect(engine.canUndo).toBe(false);
  });

  it("the secondary button paints the secondary colour", () => {
    drag([at(2, 2)], 2);
    expect(pixel(2, 2)).toBe(GREEN);
  });

  it("the eraser clears", () => {
    drag([at(0, 0), at(3, 0)]);
    store.getState().setTool("eraser");
    drag([at(1, 0), at(2, 0)]);
    expect(painted()).toEqual(["0,0", "3,0"]);
  });

  it("in tile mode a stroke across the edge continues on the other side", () => {
    store.getState().toggleTiled();
    controller.tiled = true;
    drag([at(14, 8), at(17, 8)]);
    expect(painted()).toEqual(["0,8", "1,8", "14,8", "15,8"]);
  });

  it("a change of frame mid-drag keeps what the engine committed and paints no more", () => {
    setup(2, 1, 16, 16);
    controller.pointerDown(at(1, 1), 0, mods());
    controller.pointerMove(at(3, 1), mods());
    engine.setCurrent(1, 0);
    controller.pointerMove(at(6, 1), mods());
    controller.pointerUp(at(6, 1), 0, mods());
    expect(painted(0)).toEqual(["1,1", "2,1", "3,1"]);
    expect(painted(1)).toEqual([]);
    expect(engine.undoStack.length).toBe(1);
    expect(controller.active).toBe(false);
  });

  it("a colour the brush cannot use refuses the press without an error", () => {
    store.getState().setColor("red");
    drag([at(1, 1), at(3, 1)]);
    expect(painted()).toEqual([]);
    expect(errors).toEqual([]);
  });

  it("two-colour dithering always gets its second colour", () => {
    store.getState().setDither("twoColor");
    store.getState().setBrushSize(2);
    drag([at(4, 4), at(8, 4)]);
    const colours = new Set(engine.pixels.filter((v) => v !== 0));
    expect([...colours].sort()).toEqual([GREEN, RED].sort());
    expect(errors).toEqual([]);
  });

  it.each([
    ["square 5", { size: 5, tip: "square" as const, mx: false, my: false, tiled: false }],
    ["round 9 mirrored", { size: 9, tip: "circle" as const, mx: true, my: true, tiled: false }],
    ["round 7 tiled", { size: 7, tip: "circle" as const, mx: false, my: true, tiled: true }],
  ])("incremental redraw matches a full composite: %s", (_name, brush) => {
    setup(1, 3, 24, 20);
    engine.document.layers[0].opacity = 0.6;
    engine.document.layers[2].blendMode = "multiply";
    engine.document.frames[0].cels[0].fill(0x3366cc99);
    engine.document.frames[0].cels[2].fill(0xcc886680);
    engine.setCurrent(0, 1);
    const s = store.getState();
    s.setBrushSize(brush.size);
    s.setBrushTip(brush.tip);
    if (brush.mx) s.toggleMirrorX();
    if (brush.my) s.toggleMirrorY();
    s.setBrushOpacity(70);
    controller.tiled = brush.tiled;
    drag([at(2, 3), at(9, 5), at(21, 18), brush.tiled ? at(27, -3) : at(0, 19), at(5, 10)]);
    expect(renderer.regions.length).toBeGreaterThan(3);
    expect(renderer.mismatches).toBe(0);
  });
});

describe("shapes, fill and eyedropper", () => {
  it("Shift on a rectangle drag gives a square that stops at the canvas edge", () => {
    store.getState().setTool("rectangle");
    store.getState().toggleFilledShape();
    drag([at(10, 10), at(20, 12)], 0, mods({ shift: true }));
    const cells = painted();
    expect(cells).toContain("15,15");
    expect(cells).toHaveLength(36);
    expect(engine.undoStack.length).toBe(1);
  });

  it("shape previews are drawn while dragging and nothing is written before release", () => {
    store.getState().setTool("ellipse");
    controller.pointerDown(at(2, 2), 0, mods());
    controller.pointerMove(at(9, 7), mods());
    expect(renderer.previews.length).toBeGreaterThan(0);
    expect(painted()).toEqual([]);
    controller.cancel();
    expect(painted()).toEqual([]);
  });

  it("fill is one history entry", () => {
    store.getState().setTool("fill");
    controller.pointerDown(at(3, 3), 0, mods());
    expect(engine.pixels.every((v) => v === RED)).toBe(true);
    expect(engine.undoStack.length).toBe(1);
    expect(controller.active).toBe(false);
  });

  it.each([
    ["eyedropper click samples and switches to the pencil", "eyedropper", false, 0x12345678, "pencil", "#123456"],
    ["Alt-click with the pencil samples and keeps the pencil", "pencil", true, 0x12345678, "pencil", "#123456"],
    ["a transparent pixel changes nothing", "eyedropper", false, 0x12345600, "eyedropper", "#ff0000"],
  ] as const)("%s", (_name, tool, alt, value, toolAfter, colour) => {
    engine.pixels[5 * 16 + 5] = value;
    engine.invalidate();
    store.getState().setTool(tool);
    controller.pointerDown(at(5, 5), 0, mods({ alt }));
    expect(store.getState().tool).toBe(toolAfter);
    expect(store.getState().color).toBe(colour);
    expect(painted()).toEqual(["5,5"]);
  });
});

describe("locked and hidden layers", () => {
  it("blocks the pencil but not select or the eyedropper", () => {
    engine.document.layers[0].locked = true;
    expect(controller.blocked).toBe(true);
    drag([at(1, 1), at(4, 1)]);
    expect(painted()).toEqual([]);
    store.getState().setTool("select");
    expect(controller.blocked).toBe(false);
    drag([at(1, 1), at(4, 3)]);
    expect(engine.selection).toMatchObject({ x: 1, y: 1, width: 4, height: 3 });
    store.getState().setTool("eyedropper");
    expect(controller.blocked).toBe(false);
  });

  it("a disabled canvas takes no press", () => {
    controller.disabled = true;
    expect(controller.pointerDown(at(1, 1), 0, mods())).toBe(false);
    expect(controller.blocked).toBe(true);
  });
});

describe("selection tools", () => {
  it("the wand selects the region, Alt subtracts", () => {
    for (let x = 0; x < 4; x++) engine.pixels[x] = RED;
    store.getState().setTool("select");
    store.getState().setSelectionOptions({ selectionTool: "wand" });
    controller.pointerDown(at(1, 0), 0, mods());
    expect(engine.selection).toMatchObject({ x: 0, y: 0, width: 4, height: 1 });
    store.getState().setSelectionOptions({ selectionTool: "rectangle" });
    drag([at(0, 0), at(5, 5)], 0, mods());
    store.getState().setSelectionOptions({ selectionTool: "wand" });
    controller.pointerDown(at(1, 0), 0, mods({ alt: true }));
    expect(engine.selection?.mask).toBeDefined();
  });

  it("the lasso merges collinear points and selects the polygon", () => {
    store.getState().setTool("select");
    store.getState().setSelectionOptions({ selectionTool: "lasso" });
    controller.pointerDown(at(2, 2), 0, mods());
    for (let x = 3; x <= 10; x++) controller.pointerMove(at(x, 2), mods());
    for (let y = 3; y <= 10; y++) controller.pointerMove(at(10, y), mods());
    expect(controller.getView().lassoPath).toHaveLength(3);
    controller.pointerUp(at(10, 10), 0, mods());
    expect(engine.selection).toMatchObject({ x: 2, y: 2, width: 9, height: 9 });
    expect(controller.getView().lassoPath).toBeNull();
  });

  it("a lasso of more than 65,536 turning points is cancelled", () => {
    setup(1, 1, 1024, 1024);
    store.getState().setTool("select");
    store.getState().setSelectionOptions({ selectionTool: "lasso" });
    controller.pointerDown(at(0, 0), 0, mods());
    for (let i = 1; controller.active && i < 70_000; i++) controller.pointerMove(at(i % 1000, (i % 2) + 2 * Math.floor(i / 1000)), mods());
    expect(controller.active).toBe(false);
    expect(engine.selection).toBeNull();
  });
});

describe("move", () => {
  it("without a selection selects the content and moves it; a press outside does nothing", () => {
    engine.pixels[2 * 16 + 2] = RED;
    store.getState().setTool("move");
    drag([at(2, 2), at(5, 4)]);
    expect(painted()).toEqual(["5,4"]);
    expect(engine.selection).toMatchObject({ x: 5, y: 4, width: 1, height: 1 });
    drag([at(9, 9), at(12, 12)]);
    expect(painted()).toEqual(["5,4"]);
  });

  it("Shift during a whole-canvas move extends it to every frame", () => {
    setup(2, 1, 8, 8);
    engine.document.frames[0].cels[0][0] = RED;
    engine.document.frames[1].cels[0][0] = GREEN;
    store.getState().setTool("move");
    store.getState().setMoveWhole(true);
    controller.pointerDown(at(0, 0), 0, mods());
    controller.pointerMove(at(2, 1), mods({ shift: true }));
    expect(controller.getView().moveScope).toEqual({ frames: "all", layers: "current", wrap: false });
    controller.pointerUp(at(2, 1), 0, mods({ shift: true }));
    expect(pixel(2, 1, 0)).toBe(RED);
    expect(pixel(2, 1, 1)).toBe(GREEN);
  });

  it("a paste then a drag moves the pasted pixels, not whole cels", () => {
    engine.pixels[0] = RED;
    engine.setSelection({ x: 0, y: 0, width: 1, height: 1 });
    engine.copySelection();
    engine.pasteSelection();
    store.getState().setMoveWhole(false);
    store.getState().setTool("move");
    const { x, y } = engine.selection!;
    drag([at(x, y), at(x + 3, y + 2)]);
    expect(painted()).toEqual([`${x + 3},${y + 2}`]);
    expect(engine.selection).toMatchObject({ x: x + 3, y: y + 2, width: 1, height: 1 });
  });
});

describe("mapClientToPixel", () => {
  const box = { left: 100, top: 50, width: 320, height: 160 };
  it.each([
    [100, 50, 0, 0, { x: 0, y: 0 }],
    [419.9, 209.9, 0, 0, { x: 15, y: 7 }],
    [90, 300, 0, 0, { x: 0, y: 7 }],
    [260, 130, 16, 8, { x: -8, y: -4 }],
  ])("(%f, %f) with offset %i,%i", (cx, cy, ox, oy, expected) => expect(mapClientToPixel(cx, cy, box, 16, 8, ox, oy)).toEqual(expected));
});
