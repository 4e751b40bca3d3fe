import { describe, expect, it, vi } from "vitest";
import { blendPixel } from "./blend";
import { compositeFrame } from "./composite";
import { EditorEngine, type FrameSelectMode } from "./engine";
import { frameIds, layerIds, selectedIds, testEngine, testProject } from "./engine-fixtures";
import type { BlendMode } from "./document";
import { parseProject, serializeProject } from "./project-format";
import { randomPixel, seededRandom } from "./test-random";

describe("frame selection", () => {
  type Step = [index: number, mode: FrameSelectMode];
  const cases: { name: string; start?: number; steps: Step[]; current: number; selected: number[]; anchor: number }[] = [
    { name: "single selects one frame", steps: [[3, "single"]], current: 3, selected: [3], anchor: 3 },
    { name: "toggling the only selected frame keeps it", steps: [[0, "toggle"]], current: 0, selected: [0], anchor: 0 },
    {
      name: "toggle adds a frame and makes it current and the anchor",
      steps: [[1, "single"], [4, "toggle"]],
      current: 4,
      selected: [1, 4],
      anchor: 4,
    },
    {
      name: "toggling the current frame off makes the lowest selected frame current",
      steps: [[5, "single"], [2, "toggle"], [7, "toggle"], [7, "toggle"]],
      current: 2,
      selected: [2, 5],
      anchor: 2,
    },
    {
      name: "toggling off a frame that is not current keeps the current frame",
      steps: [[5, "single"], [2, "toggle"], [5, "toggle"]],
      current: 2,
      selected: [2],
      anchor: 2,
    },
    {
      name: "range selects from the anchor to the frame",
      steps: [[2, "single"], [5, "range"]],
      current: 5,
      selected: [2, 3, 4, 5],
      anchor: 2,
    },
    {
      name: "range replaces an earlier selection",
      steps: [[0, "single"], [8, "toggle"], [2, "single"], [4, "range"]],
      current: 4,
      selected: [2, 3, 4],
      anchor: 2,
    },
    {
      name: "addRange keeps what was selected",
      steps: [[0, "single"], [2, "toggle"], [5, "addRange"], [8, "addRange"]],
      current: 8,
      selected: [0, 2, 3, 4, 5, 6, 7, 8],
      anchor: 2,
    },
    {
      name: "range towards a lower frame",
      steps: [[6, "single"], [3, "range"]],
      current: 3,
      selected: [3, 4, 5, 6],
      anchor: 6,
    },
    { name: "an index without a frame is refused", steps: [[10, "single"]], current: 0, selected: [0], anchor: 0 },
    { name: "a fractional index is refused", steps: [[1.5, "single"]], current: 0, selected: [0], anchor: 0 },
    {
      name: "an unknown mode is refused",
      steps: [[3, "extend" as FrameSelectMode]],
      current: 0,
      selected: [0],
      anchor: 0,
    },
  ];

  it.each(cases)("$name", ({ steps, current, selected, anchor }) => {
    const engine = testEngine(10);
    for (const [index, mode] of steps) engine.selectFrame(index, mode);
    expect(engine.frameIndex).toBe(current);
    expect(engine.selectedFrameIndices).toEqual(selected);
    expect(engine.frameAnchor).toBe(`f${anchor}`);
  });

  it("refused selections do not notify", () => {
    const engine = testEngine(3);
    const listener = vi.fn();
    engine.subscribe(listener);
    engine.selectFrame(3);
    engine.selectFrame(-1);
    engine.selectLayer(1);
    expect(listener).not.toHaveBeenCalled();
    expect(engine.revision).toBe(0);
  });

  it("changing the current frame clears the pixel selection, staying on it keeps it", () => {
    const engine = testEngine(3);
    engine.selection = { x: 0, y: 0, width: 2, height: 2 };
    engine.selectFrame(0, "toggle");
    expect(engine.selection).not.toBeNull();
    engine.selectFrame(1);
    expect(engine.selection).toBeNull();
  });

  it("selectAllFrames keeps the current frame and anchor; collapse resets to the current frame", () => {
    const engine = testEngine(4);
    engine.selectFrame(2);
    engine.selectAllFrames();
    expect(engine.selectedFrameIndices).toEqual([0, 1, 2, 3]);
    expect([engine.frameIndex, engine.frameAnchor]).toEqual([2, "f2"]);
    engine.collapseFrameSelection();
    expect(engine.selectedFrameIndices).toEqual([2]);
  });

  it("restoreFrameView drops ids of frames that no longer exist", () => {
    const engine = testEngine(4);
    engine.restoreFrameView({ active: "f2", selected: ["f1", "gone", "f2"], anchor: "gone" });
    expect(engine.frameIndex).toBe(2);
    expect(selectedIds(engine)).toEqual(["f1", "f2"]);
    expect(engine.frameAnchor).toBe("f2");
  });

  it("selectLayer clears the pixel selection only when the layer changes", () => {
    const engine = testEngine(1, 3);
    engine.selection = { x: 1, y: 1, width: 1, height: 1 };
    engine.selectLayer(0);
    expect(engine.selection).not.toBeNull();
    engine.selectLayer(2);
    expect([engine.layerIndex, engine.selection]).toEqual([2, null]);
  });
});

describe("layer operations", () => {
  type Case = {
    name: string;
    layers: number;
    current: number;
    run: (engine: EditorEngine) => void;
    ids: string[] | ((ids: string[]) => void);
    layerAfter: number;
  };
  const cases: Case[] = [
    {
      name: "addLayer inserts above the current layer and selects it",
      layers: 3,
      current: 0,
      run: (e) => e.addLayer(),
      ids: (ids) => expect([ids[0], ids[2], ids[3], ids.length]).toEqual(["l0", "l1", "l2", 4]),
      layerAfter: 1,
    },
    { name: "deleteLayer in the middle keeps the index", layers: 3, current: 1, run: (e) => e.deleteLayer(), ids: ["l0", "l2"], layerAfter: 1 },
    { name: "deleteLayer of the top selects the new top", layers: 3, current: 2, run: (e) => e.deleteLayer(), ids: ["l0", "l1"], layerAfter: 1 },
    { name: "moveLayerTo takes the layer to the index", layers: 4, current: 0, run: (e) => e.moveLayerTo(2), ids: ["l1", "l2", "l0", "l3"], layerAfter: 2 },
    { name: "moveLayer(+1) swaps with the layer above", layers: 3, current: 1, run: (e) => e.moveLayer(1), ids: ["l0", "l2", "l1"], layerAfter: 2 },
    { name: "moveLayer past the top is refused", layers: 3, current: 2, run: (e) => e.moveLayer(1), ids: ["l0", "l1", "l2"], layerAfter: 2 },
    { name: "moveLayerTo the present index is refused", layers: 3, current: 1, run: (e) => e.moveLayerTo(1), ids: ["l0", "l1", "l2"], layerAfter: 1 },
    { name: "mergeLayerDown selects the lower layer", layers: 3, current: 2, run: (e) => e.mergeLayerDown(), ids: ["l0", "l1"], layerAfter: 1 },
  ];

  it.each(cases)("$name", ({ layers, current, run, ids, layerAfter }) => {
    const engine = testEngine(2, layers);
    engine.selectLayer(current);
    run(engine);
    if (typeof ids === "function") ids(layerIds(engine));
    else expect(layerIds(engine)).toEqual(ids);
    expect(engine.layerIndex).toBe(layerAfter);
    for (const frame of engine.document.frames) expect(frame.cels.length).toBe(engine.document.layers.length);
  });

  it("a duplicate layer copies every field and every cel, with a new id", () => {
    const engine = testEngine(2, 1);
    engine.updateLayer(0, { name: "ink", locked: true, opacity: 0.25, blendMode: "screen" });
    engine.document.frames[1].cels[0][3] = 0x11223344;
    engine.addLayer(true);
    const [source, copy] = engine.document.layers;
    expect(copy).toEqual({ ...source, id: copy.id });
    expect(copy.id).not.toBe(source.id);
    expect(engine.document.frames[1].cels[1][3]).toBe(0x11223344);
    expect(engine.document.frames[1].cels[1]).not.toBe(engine.document.frames[1].cels[0]);
  });

  it("a new layer is empty, visible, unlocked and opaque, without a blend mode", () => {
    const engine = testEngine();
    engine.addLayer();
    expect(Object.keys(engine.layer)).toEqual(["id", "name", "visible", "locked", "opacity"]);
    expect(engine.layer).toMatchObject({ name: "", visible: true, locked: false, opacity: 1 });
  });

  it("importLayer puts the image in the current frame only and cuts the name without splitting a pair", () => {
    const engine = testEngine(3, 1, 2, 1);
    engine.selectFrame(1);
    const name = "a".repeat(255) + "\u{1F600}";
    engine.importLayer({ name, width: 2, height: 1, pixels: [1, 2] });
    expect(engine.layer.name).toBe("a".repeat(255));
    expect(engine.document.frames.map((frame) => [...frame.cels[1]])).toEqual([[0, 0], [1, 2], [0, 0]]);
    const refused = engine.undoStack.length;
    engine.importLayer({ name: "x", width: 2, height: 2, pixels: [1, 2, 3, 4] });
    engine.importLayer({ name: "x", width: 2, height: 1, pixels: [1] });
    expect(engine.undoStack.length).toBe(refused);
  });

  it("deleting the only layer does nothing and records nothing", () => {
    const engine = testEngine();
    engine.deleteLayer();
    expect([engine.document.layers.length, engine.canUndo, engine.revision]).toEqual([1, false, 0]);
  });

  it("every structural layer operation is undone and redone exactly", () => {
    const engine = testEngine(2, 3);
    engine.document.frames[0].cels[1][0] = 0xff0000ff;
    const runs: ((e: EditorEngine) => void)[] = [
      (e) => e.addLayer(true),
      (e) => e.deleteLayer(),
      (e) => e.moveLayerTo(0),
      (e) => e.mergeLayerDown(),
    ];
    for (const run of runs) {
      engine.selectLayer(1);
      const before = structuredClone(engine.document);
      run(engine);
      const after = structuredClone(engine.document);
      const layerAfter = engine.layerIndex;
      engine.undo();
      expect(engine.document).toEqual(before);
      expect(engine.layerIndex).toBe(1);
      engine.redo();
      expect(engine.document).toEqual(after);
      expect(engine.layerIndex).toBe(layerAfter);
    }
  });

  describe("mergeLayerDown", () => {
    const refusals: { name: string; lower?: object; upper?: object }[] = [
      ...(["multiply", "screen", "add"] as BlendMode[]).flatMap((mode) => [
        { name: `upper in ${mode}`, upper: { blendMode: mode } },
        { name: `lower in ${mode}`, lower: { blendMode: mode } },
      ]),
      { name: "lower hidden", lower: { visible: false } },
      { name: "lower locked", lower: { locked: true } },
      { name: "upper hidden", upper: { visible: false } },
      { name: "upper locked", upper: { locked: true } },
    ];
    it.each(refusals)("is refused with the $name", ({ lower, upper }) => {
      const engine = testEngine(1, 2);
      Object.assign(engine.document.layers[0], lower);
      Object.assign(engine.document.layers[1], upper);
      engine.selectLayer(1);
      expect(engine.canMergeLayerDown).toBe(false);
      engine.mergeLayerDown();
      expect([engine.document.layers.length, engine.canUndo]).toEqual([2, false]);
    });

    it("is refused on the bottom layer; an explicit normal mode does not block", () => {
      const engine = testEngine(1, 2);
      expect(engine.canMergeLayerDown).toBe(false);
      engine.document.layers[0].blendMode = "normal";
      engine.selectLayer(1);
      expect([engine.mergeLayerBlockedByBlend, engine.canMergeLayerDown]).toEqual([false, true]);
    });

    it("bakes both opacities: 0.5 over 0.5 gives opacity 1 and the same image", () => {
      const engine = testEngine(2, 2, 2, 1);
      const [lower, upper] = engine.document.layers;
      lower.opacity = 0.5;
      upper.opacity = 0.5;
      lower.name = "base";
      lower.blendMode = "normal";
      for (const frame of engine.document.frames) {
        frame.cels[0].set([0xff0000ff, 0x00ff00ff]);
        frame.cels[1].set([0x0000ffff, 0]);
      }
      const images = engine.document.frames.map((_, i) => compositeFrame(engine.document, i));
      engine.selectLayer(1);
      engine.mergeLayerDown();
      const merged = engine.document.layers[0];
      expect(engine.document.layers.length).toBe(1);
      expect(merged).toEqual({ id: "l0", name: "base", visible: true, locked: false, opacity: 1, blendMode: "normal" });
      const expected = blendPixel(blendPixel(0, 0xff0000ff, 0.5), 0x0000ffff, 0.5);
      expect(expected).toBe(0x5500aac0);
      expect([...engine.document.frames[1].cels[0]]).toEqual([expected, 0x00ff0080]);
      engine.document.frames.forEach((_, i) => expect(compositeFrame(engine.document, i)).toEqual(images[i]));
    });
  });

  describe("updateLayer", () => {
    const refusals: { name: string; index?: number; patch: object }[] = [
      { name: "no layer at the index", index: 3, patch: { name: "x" } },
      { name: "a name over 256 code units", patch: { name: "\u{1F600}".repeat(128) + "x" } },
      { name: "an unknown blend mode", patch: { blendMode: "overlay" } },
      { name: "an opacity above 1", patch: { opacity: 1.01 } },
      { name: "a NaN opacity", patch: { opacity: Number.NaN } },
      { name: "a visibility that is no boolean", patch: { visible: 1 } },
      { name: "nothing that differs", patch: { name: "layer 0", visible: true, opacity: 1 } },
    ];
    it.each(refusals)("refuses $name", ({ index = 0, patch }) => {
      const engine = testEngine(1, 2);
      engine.updateLayer(index, patch);
      expect([engine.canUndo, engine.revision]).toEqual([false, 0]);
    });

    it("makes the updated layer current, also on undo and redo, and drops every composite", () => {
      const engine = testEngine(2, 2);
      engine.composite("f0");
      engine.composite("f1");
      engine.updateLayer(1, { opacity: 0.5, name: "\uD800top" });
      expect(engine.composites.size).toBe(0);
      expect(engine.document.layers[1]).toMatchObject({ opacity: 0.5, name: "\uFFFDtop" });
      expect(engine.layerIndex).toBe(1);
      engine.selectLayer(0);
      engine.undo();
      expect([engine.layerIndex, engine.document.layers[1].opacity]).toEqual([1, 1]);
      engine.selectLayer(0);
      engine.redo();
      expect([engine.layerIndex, engine.document.layers[1].opacity]).toEqual([1, 0.5]);
      expect(engine.undoStack[0].bytes).toBe(1024);
    });
  });

  it("showOnlyLayer and showAllLayers record only the layers that change", () => {
    const engine = testEngine(1, 4);
    engine.document.layers[3].visible = false;
    engine.selectLayer(1);
    expect([engine.canShowOnlyLayer, engine.canShowAllLayers]).toEqual([true, true]);
    engine.showOnlyLayer();
    expect(engine.document.layers.map((layer) => layer.visible)).toEqual([false, true, false, false]);
    expect(engine.undoStack[0].bytes).toBe(320 * 2);
    expect(engine.canShowOnlyLayer).toBe(false);
    engine.showOnlyLayer();
    expect(engine.undoStack.length).toBe(1);
    engine.showAllLayers();
    expect(engine.document.layers.every((layer) => layer.visible)).toBe(true);
    engine.selectLayer(0);
    engine.undo();
    expect(engine.layerIndex).toBe(1);
    expect(engine.document.layers.map((layer) => layer.visible)).toEqual([false, true, false, false]);
  });
});

describe("frame operations", () => {
  type Case = {
    name: string;
    frames: number;
    select: [number, FrameSelectMode][];
    run: (engine: EditorEngine) => void;
    ids: string[] | ((ids: string[]) => void);
    current: number;
    selected: number[];
  };
  const cases: Case[] = [
    {
      name: "addFrame inserts after the current frame and collapses the selection to it",
      frames: 4,
      select: [[3, "single"], [1, "toggle"]],
      run: (e) => e.addFrame(),
      ids: (ids) => expect([ids[0], ids[1], ids[3], ids[4], ids.length]).toEqual(["f0", "f1", "f2", "f3", 5]),
      current: 2,
      selected: [2],
    },
    { name: "deleteFrame keeps the index", frames: 3, select: [[1, "single"]], run: (e) => e.deleteFrame(), ids: ["f0", "f2"], current: 1, selected: [1] },
    { name: "deleteFrame of the last frame selects the new last", frames: 3, select: [[2, "single"]], run: (e) => e.deleteFrame(), ids: ["f0", "f1"], current: 1, selected: [1] },
    {
      name: "deleteFrame drops the deleted frame from a wider selection",
      frames: 4,
      select: [[3, "single"], [1, "range"]],
      run: (e) => e.deleteFrame(),
      ids: ["f0", "f2", "f3"],
      current: 1,
      selected: [1, 2],
    },
    {
      name: "deleteSelectedFrames selects the first deleted index",
      frames: 5,
      select: [[1, "single"], [2, "range"]],
      run: (e) => e.deleteSelectedFrames(),
      ids: ["f0", "f3", "f4"],
      current: 1,
      selected: [1],
    },
    {
      name: "deleteSelectedFrames at the end selects the new last",
      frames: 4,
      select: [[2, "single"], [3, "range"]],
      run: (e) => e.deleteSelectedFrames(),
      ids: ["f0", "f1"],
      current: 1,
      selected: [1],
    },
    {
      name: "deleteSelectedFrames is refused when every frame is selected",
      frames: 2,
      select: [[1, "range"]],
      run: (e) => e.deleteSelectedFrames(),
      ids: ["f0", "f1"],
      current: 1,
      selected: [0, 1],
    },
    {
      name: "duplicateSelectedFrames inserts the copies after the last selected frame",
      frames: 5,
      select: [[1, "single"], [3, "toggle"]],
      run: (e) => e.duplicateSelectedFrames(),
      ids: (ids) => expect(ids.slice(0, 4).concat(ids.slice(6))).toEqual(["f0", "f1", "f2", "f3", "f4"]),
      current: 5,
      selected: [4, 5],
    },
    {
      name: "moveSelectedFrames(-1) with the first two selected does nothing",
      frames: 4,
      select: [[1, "range"]],
      run: (e) => e.moveSelectedFrames(-1),
      ids: ["f0", "f1", "f2", "f3"],
      current: 1,
      selected: [0, 1],
    },
    {
      name: "moveSelectedFrames(-1) moves frames 2 and 4 one place earlier",
      frames: 6,
      select: [[2, "single"], [4, "toggle"]],
      run: (e) => e.moveSelectedFrames(-1),
      ids: ["f0", "f2", "f1", "f4", "f3", "f5"],
      current: 3,
      selected: [1, 3],
    },
    {
      name: "moveSelectedFrames(+1) moves a run, its neighbour passing to the other end",
      frames: 5,
      select: [[1, "single"], [2, "range"]],
      run: (e) => e.moveSelectedFrames(1),
      ids: ["f0", "f3", "f1", "f2", "f4"],
      current: 3,
      selected: [2, 3],
    },
    {
      name: "moveSelectedFrames refuses a delta of 2",
      frames: 5,
      select: [[1, "single"]],
      run: (e) => e.moveSelectedFrames(2),
      ids: ["f0", "f1", "f2", "f3", "f4"],
      current: 1,
      selected: [1],
    },
    {
      name: "moveSelectedFramesTo a later frame puts the block after it",
      frames: 6,
      select: [[0, "single"], [2, "toggle"]],
      run: (e) => e.moveSelectedFramesTo(4),
      ids: ["f1", "f3", "f4", "f0", "f2", "f5"],
      current: 4,
      selected: [3, 4],
    },
    {
      name: "moveSelectedFramesTo an earlier frame puts the block before it",
      frames: 6,
      select: [[3, "single"], [5, "toggle"]],
      run: (e) => e.moveSelectedFramesTo(1),
      ids: ["f0", "f3", "f5", "f1", "f2", "f4"],
      current: 2,
      selected: [1, 2],
    },
    {
      name: "moveSelectedFramesTo a selected frame is refused",
      frames: 4,
      select: [[1, "single"], [2, "toggle"]],
      run: (e) => e.moveSelectedFramesTo(1),
      ids: ["f0", "f1", "f2", "f3"],
      current: 2,
      selected: [1, 2],
    },
  ];

  it.each(cases)("$name", ({ frames, select, run, ids, current, selected }) => {
    const engine = testEngine(frames, 2);
    for (const [index, mode] of select) engine.selectFrame(index, mode);
    const view = engine.frameView();
    const document = structuredClone(engine.document);
    const entries = engine.undoStack.length;
    run(engine);
    if (typeof ids === "function") ids(frameIds(engine));
    else expect(frameIds(engine)).toEqual(ids);
    expect(engine.frameIndex).toBe(current);
    expect(engine.selectedFrameIndices).toEqual(selected);
    if (engine.undoStack.length > entries) {
      engine.undo();
      expect(engine.document).toEqual(document);
      expect(engine.frameView()).toEqual(view);
    }
  });

  it("duplicateSelectedFrames copies durations and cels with new ids", () => {
    const engine = testEngine(2);
    engine.document.frames[1].durationMs = 250;
    engine.document.frames[1].cels[0][0] = 7;
    engine.selectFrame(1);
    engine.duplicateSelectedFrames();
    const copy = engine.frame;
    expect([copy.durationMs, copy.cels[0][0], engine.frameAnchor]).toEqual([250, 7, copy.id]);
    expect(copy.cels[0]).not.toBe(engine.document.frames[1].cels[0]);
  });

  it("a duplicate frame keeps the current frame's duration and copies its cels; a new one is empty", () => {
    const engine = testEngine(1, 2);
    engine.frame.durationMs = 40;
    engine.pixels[1] = 9;
    engine.addFrame(true);
    expect([engine.frame.durationMs, engine.frame.cels[0][1]]).toEqual([40, 9]);
    engine.addFrame();
    expect([engine.frame.durationMs, engine.frame.cels[0][1]]).toEqual([40, 0]);
  });

  it("deleting the only frame does nothing and records nothing", () => {
    const engine = testEngine();
    engine.deleteFrame();
    engine.deleteSelectedFrames();
    expect([engine.document.frames.length, engine.canUndo]).toEqual([1, false]);
  });

  it.each([9, 10001, 100, 50.5, Number.NaN])("setDuration(%s) is refused", (ms) => {
    const engine = testEngine();
    engine.setDuration(ms);
    expect([engine.canUndo, engine.revision]).toEqual([false, 0]);
  });

  it("undoing setDuration makes its frame current again", () => {
    const engine = testEngine(3);
    engine.selectFrame(2);
    engine.setDuration(10);
    engine.selectFrame(0);
    engine.undo();
    expect([engine.frameIndex, engine.document.frames[2].durationMs]).toEqual([2, 100]);
    engine.redo();
    expect(engine.document.frames[2].durationMs).toBe(10);
    expect(engine.undoStack[0].bytes).toBe(64);
  });

  it("setSelectedDuration sets every selected frame and undo gives each its own", () => {
    const engine = testEngine(4);
    engine.document.frames[1].durationMs = 30;
    engine.selectFrame(1);
    engine.selectFrame(3, "range");
    engine.setSelectedDuration(30);
    expect(frameIds(engine).map((_, i) => engine.document.frames[i].durationMs)).toEqual([100, 30, 30, 30]);
    expect(engine.undoStack[0].bytes).toBe(64 * 3);
    engine.selectFrame(0);
    engine.undo();
    expect(engine.document.frames.map((frame) => frame.durationMs)).toEqual([100, 30, 100, 100]);
    expect([engine.frameIndex, engine.selectedFrameIndices]).toEqual([3, [1, 2, 3]]);
    engine.redo();
    engine.setSelectedDuration(30);
    expect(engine.undoStack.length).toBe(1);
  });

  it("guards hold at the cell limit: 1024x1024 with 4 layers and 1 frame", () => {
    const engine = testEngine(1, 4, 1024, 1024);
    expect([engine.canAddLayer, engine.canAddFrame, engine.canDuplicateSelectedFrames]).toEqual([false, false, false]);
    engine.addLayer();
    engine.addLayer(true);
    engine.importLayer({ name: "x", width: 1024, height: 1024, pixels: new Uint32Array(1024 * 1024) });
    engine.addFrame();
    engine.duplicateSelectedFrames();
    expect([engine.document.layers.length, engine.document.frames.length, engine.canUndo, engine.revision]).toEqual([
      4, 1, false, 0,
    ]);
  });

  it("guards count layers and frames: 32 layers and 128 frames are the most", () => {
    const engine = testEngine(128, 1, 1, 1);
    expect(engine.canAddFrame).toBe(false);
    const layers = testEngine(1, 32, 1, 1);
    expect(layers.canAddLayer).toBe(false);
    engine.selectAllFrames();
    engine.selectFrame(0, "toggle");
    expect(engine.canDuplicateSelectedFrames).toBe(false);
  });
});

describe("animation tags", () => {
  it("stores the trimmed name and refuses duplicates, bad directions and a 33rd tag", () => {
    const engine = testEngine(3);
    expect(engine.setAnimationTag(" \u0085Walk\u3000\t", undefined, false, "pingpong")).toBe(true);
    expect(engine.document.tags).toEqual([
      { id: expect.any(String), name: "Walk", frameIds: ["f0"], direction: "pingpong" },
    ]);
    expect(engine.setAnimationTag("Walk  ")).toBe(false);
    expect(engine.setAnimationTag("Run", undefined, false, "sideways" as never)).toBe(false);
    expect(engine.setAnimationTag(" \u00a0 ")).toBe(false);
    expect(engine.setAnimationTag("x".repeat(41))).toBe(false);
    expect(engine.setAnimationTag("x".repeat(40))).toBe(true);
    expect(engine.setAnimationTag("Run", "no-such-tag")).toBe(false);
    for (let i = 2; i < 32; i++) expect(engine.setAnimationTag(`tag ${i}`)).toBe(true);
    expect(engine.document.tags!.length).toBe(32);
    const entries = engine.undoStack.length;
    expect(engine.setAnimationTag("tag 33")).toBe(false);
    expect(engine.undoStack.length).toBe(entries);
  });

  it("editing keeps the frames without reassign and takes the selected ones with it", () => {
    const engine = testEngine(4);
    engine.selectFrame(1);
    engine.selectFrame(2, "range");
    engine.setAnimationTag("Walk");
    const id = engine.document.tags![0].id;
    engine.selectFrame(3);
    expect(engine.setAnimationTag("Run", id, false, "reverse")).toBe(true);
    expect(engine.document.tags).toEqual([{ id, name: "Run", frameIds: ["f1", "f2"], direction: "reverse" }]);
    expect(engine.setAnimationTag("Run", id, true)).toBe(true);
    expect(engine.document.tags).toEqual([{ id, name: "Run", frameIds: ["f3"], direction: "reverse" }]);
  });

  it("writes a tag made or changed here with its direction ahead of its id; one read from a file keeps its order", () => {
    const engine = testEngine(2);
    engine.setAnimationTag("Walk", undefined, false, "pingpong");
    engine.setAnimationTag("Idle");
    const [walk, idle] = engine.document.tags!;
    const tagsText = () => serializeProject(engine.document).match(/"tags":(\[.*?\]),"frames"/)![1];
    expect(tagsText()).toBe(`[{"direction":"pingpong","id":"${walk.id}","name":"Walk","frameIds":["f0"]},{"id":"${idle.id}","name":"Idle","frameIds":["f0"]}]`);
    const read = parseProject(serializeProject(engine.document).replace(`"id":"${idle.id}","name":"Idle","frameIds":["f0"]`, `"id":"${idle.id}","name":"Idle","frameIds":["f0"],"direction":"reverse"`));
    engine.replace(read);
    expect(tagsText()).toContain(`{"id":"${idle.id}","name":"Idle","frameIds":["f0"],"direction":"reverse"}`);
    engine.setAnimationTag("Idle 2", idle.id);
    expect(tagsText()).toContain(`{"direction":"reverse","id":"${idle.id}","name":"Idle 2","frameIds":["f0"]}`);
  });

  it("saving a tag unchanged records nothing and leaves the document clean", () => {
    const engine = testEngine(2);
    engine.setAnimationTag("Walk", undefined, false, "forward");
    const saved = engine.captureSave().stateId;
    engine.markSaved(saved);
    const id = engine.document.tags![0].id;
    expect(engine.setAnimationTag(" Walk ", id, false, "forward")).toBe(true);
    expect([engine.undoStack.length, engine.dirty]).toEqual([1, false]);
  });

  it("deleting every frame of a tag removes it; undo brings back frames and tag", () => {
    const engine = testEngine(4);
    engine.selectFrame(1);
    engine.selectFrame(2, "range");
    engine.setAnimationTag("Walk");
    engine.selectFrame(0);
    engine.setAnimationTag("Idle");
    const before = structuredClone(engine.document);
    const text = serializeProject(engine.document);
    engine.selectFrame(1);
    engine.selectFrame(2, "range");
    engine.deleteSelectedFrames();
    expect(engine.document.tags!.map((tag) => tag.name)).toEqual(["Idle"]);
    engine.undo();
    expect(engine.document).toEqual(before);
    expect(serializeProject(engine.document)).toBe(text);
  });

  it("undoing the first tag of a document without tags takes the list away again", () => {
    const engine = testEngine(2);
    const text = serializeProject(engine.document);
    engine.setAnimationTag("Walk");
    engine.deleteAnimationTag(engine.document.tags![0].id);
    expect(engine.document.tags).toEqual([]);
    engine.undo();
    engine.undo();
    expect("tags" in engine.document).toBe(false);
    expect(serializeProject(engine.document)).toBe(text);
    engine.redo();
    expect(engine.document.tags!.length).toBe(1);
  });

  it("changeTags costs twice the JSON length of both lists and does not touch the current frame", () => {
    const engine = testEngine(3);
    engine.selectFrame(2);
    const tags = [{ id: "t", name: "A", frameIds: ["f0"] }];
    engine.changeTags(tags);
    expect(engine.undoStack[0].bytes).toBe((JSON.stringify([]).length + JSON.stringify(tags).length) * 2);
    expect(engine.frameIndex).toBe(2);
    tags[0].frameIds.push("f1");
    expect(engine.document.tags![0].frameIds).toEqual(["f0"]);
  });

  it("selectAnimationTagFrames selects the tag's frames and makes the first current", () => {
    const engine = testEngine(5);
    engine.changeTags([{ id: "t", name: "A", frameIds: ["f3", "f1"] }]);
    engine.selection = { x: 0, y: 0, width: 1, height: 1 };
    engine.selectAnimationTagFrames("t");
    expect([engine.frameIndex, engine.selectedFrameIndices, engine.frameAnchor, engine.selection]).toEqual([
      1,
      [1, 3],
      "f1",
      null,
    ]);
    const revision = engine.revision;
    engine.selectAnimationTagFrames("nope");
    expect(engine.revision).toBe(revision);
  });
});

describe("composites", () => {
  it("caches per frame, answers a blank uncached array for an unknown id", () => {
    const engine = testEngine(2, 1, 2, 1);
    engine.document.frames[1].cels[0][0] = 0xff0000ff;
    const image = engine.composite("f1");
    expect([...image]).toEqual([0xff0000ff, 0]);
    expect(engine.composite("f1")).toBe(image);
    expect([...engine.composite("nope")]).toEqual([0, 0]);
    expect(engine.composites.has("nope")).toBe(false);
  });

  it("structural changes drop every cached composite", () => {
    const engine = testEngine(2, 2);
    engine.composite("f0");
    engine.composite("f1");
    engine.addLayer();
    expect(engine.composites.size).toBe(0);
  });
});

describe("composites made again after painting", () => {
  /** Three layers of scattered pixels with the middle one current: painting changes what lies over and under it. */
  function paintedEngine() {
    const engine = testEngine(2, 3, 16, 12);
    const random = seededRandom(5);
    const modes: BlendMode[] = ["normal", "multiply", "screen"];
    engine.document.layers.forEach((layer, i) => Object.assign(layer, { opacity: [1, 0.6, 0.35][i], blendMode: modes[i] }));
    for (const frame of engine.document.frames) for (const cel of frame.cels) cel.forEach((_, i) => (cel[i] = randomPixel(random)));
    engine.selectLayer(1);
    return engine;
  }
  const matches = (engine: EditorEngine) => expect(engine.composite()).toEqual(compositeFrame(engine.document, engine.frameIndex));

  it("equal the whole composite after lines, fills, shapes, undo and redo, each a new array", () => {
    const engine = paintedEngine();
    const steps: [string, () => void][] = [
      ["a line", () => engine.line(2, 3, 9, 5, 0x11aa33c0)],
      ["more of the same stroke, and its end", () => {
        engine.line(9, 5, 14, 11, 0x11aa33c0);
        engine.endStroke();
      }],
      ["a fill", () => {
        engine.fill(0, 0, 0x8040ffff, "global");
        engine.endStroke();
      }],
      ["a shape", () => engine.shape("rectangle", { x: 1, y: 1 }, { x: 6, y: 9 }, 0xff000080)],
      ["undo", () => engine.undo()],
      ["undo", () => engine.undo()],
      ["redo", () => engine.redo()],
    ];
    for (const [name, step] of steps) {
      const before = engine.composite();
      step();
      const after = engine.composite();
      expect(after, name).not.toBe(before);
      expect(after, name).toEqual(compositeFrame(engine.document, engine.frameIndex));
    }
    matches(engine);
  });

  it("also when painted twice before the composite is asked for, and on a frame whose composite was never made", () => {
    const engine = paintedEngine();
    engine.composite();
    engine.line(0, 0, 3, 0, 0x0000ffff);
    engine.line(15, 11, 12, 11, 0x0000ffff);
    matches(engine);
    engine.endStroke();
    engine.selectFrame(1);
    engine.line(4, 4, 8, 8, 0xffffffff);
    matches(engine);
  });
});

describe("composites blended in the background", () => {
  /** A compositor that takes every frame and settles its jobs when the test says. */
  function backgroundEngine() {
    const engine = testEngine(2, 1, 2, 1);
    engine.document.frames[0].cels[0].set([0xff0000ff, 0x00ff0080]);
    const jobs: { frameIndex: number; image: Uint32Array; settle(ok: boolean): void }[] = [];
    let takes = true;
    engine.backgroundCompositor = {
      takes: () => takes,
      warm: () => undefined,
      composite(document, frameIndex) {
        // Made from the document as it is now, as the workers' copies are.
        const image = compositeFrame(document, frameIndex);
        return new Promise((resolve, reject) => {
          jobs.push({ frameIndex, image, settle: (ok) => (ok ? resolve(image) : reject(new Error("gone"))) });
        });
      },
    };
    const heard: number[] = [];
    engine.subscribeComposites(() => heard.push(engine.composites.size));
    const settled = () => new Promise((resolve) => setTimeout(resolve, 0));
    return { engine, jobs, heard, settled, refuse: () => (takes = false) };
  }

  it("answers null, blends once per frame however often asked, then caches and tells", async () => {
    const { engine, jobs, heard, settled } = backgroundEngine();
    expect(engine.compositeAtHand("f0")).toBeNull();
    expect(engine.compositeAtHand("f0")).toBeNull();
    expect(jobs).toHaveLength(1);
    jobs[0].settle(true);
    await settled();
    expect(heard).toEqual([1]);
    expect(engine.compositeAtHand("f0")).toBe(jobs[0].image);
    expect(engine.composite("f0")).toBe(jobs[0].image);
  });

  it("drops a composite whose frame changed while it was blended, and blends the frame again", async () => {
    const { engine, jobs, heard, settled } = backgroundEngine();
    engine.compositeAtHand("f0");
    engine.setPixel(0, 0, 0x0000ffff);
    engine.invalidate("f0");
    expect(engine.compositeAtHand("f0")).toBeNull();
    expect(jobs).toHaveLength(2);
    jobs[0].settle(true);
    await settled();
    expect(heard).toEqual([]);
    expect(engine.composites.has("f0")).toBe(false);
    jobs[1].settle(true);
    await settled();
    expect([...engine.composites.get("f0")!]).toEqual([0x0000ffff, 0x00ff0080]);
  });

  it("drops a composite blended before every composite was dropped, and keeps one made on the page meanwhile", async () => {
    const { engine, jobs, heard, settled } = backgroundEngine();
    engine.compositeAtHand("f0");
    engine.compositeAtHand("f1");
    engine.replace(testProject(2, 1, 2, 1));
    const onPage = engine.composite("f1");
    jobs.forEach((job) => job.settle(true));
    await settled();
    expect(heard).toEqual([]);
    expect(engine.composites.has("f0")).toBe(false);
    expect(engine.composite("f1")).toBe(onPage);
  });

  it("after a failed blend tells its listeners, and the frame is made on the page once the compositor refuses", async () => {
    const { engine, jobs, heard, settled, refuse } = backgroundEngine();
    engine.compositeAtHand("f0");
    refuse();
    jobs[0].settle(false);
    await settled();
    expect(heard).toEqual([0]);
    expect([...engine.compositeAtHand("f0")!]).toEqual([0xff0000ff, 0x00ff0080]);
    expect(jobs).toHaveLength(1);
  });

  it("makes on the page what the compositor does not take, and a blank array for an unknown frame", () => {
    const { engine, jobs, refuse } = backgroundEngine();
    refuse();
    expect([...engine.compositeAtHand("f0")!]).toEqual([0xff0000ff, 0x00ff0080]);
    expect([...engine.compositeAtHand("nope")!]).toEqual([0, 0]);
    expect(jobs).toHaveLength(0);
  });
});

describe("notification and replacement", () => {
  it("notifies in subscription order and stops after unsubscribing; both functions are bound", () => {
    const engine = testEngine(2);
    const calls: string[] = [];
    const { subscribe, getRevision } = engine;
    const stopA = subscribe(() => calls.push("a"));
    subscribe(() => calls.push("b"));
    engine.selectFrame(1);
    stopA();
    engine.selectFrame(0);
    expect(calls).toEqual(["a", "b", "b"]);
    expect(getRevision()).toBe(2);
  });

  it("replace installs a clean document without history, keeping the clipboard", () => {
    const engine = testEngine(2, 2);
    engine.clipboard = { x: 0, y: 0, width: 1, height: 1, pixels: new Uint32Array([5]) };
    engine.addFrame();
    engine.undo();
    engine.setPixel(0, 0, 1);
    engine.composite("f0");
    const epoch = engine.documentEpoch;
    const stateBefore = engine.stateId;
    const next = testProject(3, 4, 8, 8);
    engine.replace(next);
    expect(engine.document).toBe(next);
    expect([engine.canUndo, engine.canRedo, engine.dirty, engine.hasPendingStroke]).toEqual([false, false, false, false]);
    expect(engine.documentEpoch).toBe(epoch + 1);
    expect(engine.stateId).toBeGreaterThan(stateBefore);
    expect(engine.hasClipboard).toBe(true);
    expect([engine.frameIndex, engine.layerIndex, engine.selectedFrameIndices]).toEqual([0, 3, [0]]);
    expect(engine.composites.size).toBe(0);
  });

  it("a new engine is clean on a 32x32 document with frame 0 and the bottom layer current", () => {
    const engine = new EditorEngine();
    expect([engine.document.width, engine.document.name, engine.dirty, engine.frameAnchor]).toEqual([
      32,
      "Untitled",
      false,
      engine.frame.id,
    ]);
    expect(engine.dragToken).toMatch(/^[0-9a-f-]{36}$/);
  });
});
