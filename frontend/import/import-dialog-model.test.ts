import { describe, expect, it } from "vitest";
import {
  addCell,
  changeSettings,
  confirmImport,
  deleteCell,
  deriveImport,
  detectionFinished,
  excludeAll,
  includeAll,
  initialImportState,
  nextIncluded,
  replaceCell,
  sortCells,
  stepCell,
  toggleIncluded,
  type ImportDialogState,
  type ImportSettings,
} from "./import-dialog-model";
import type { Raster, SliceCell } from "./raster";

function image(width: number, height: number, corner = 0x11223300): Raster {
  const pixels = new Uint32Array(width * height);
  pixels[0] = corner;
  return { name: "sheet", width, height, pixels };
}

function withSettings(raster: Raster, patch: Partial<ImportSettings>): ImportDialogState {
  return changeSettings(raster, initialImportState(raster), patch).state;
}

const FOUR: SliceCell[] = [
  { x: 0, y: 0, width: 4, height: 4 },
  { x: 8, y: 0, width: 4, height: 6 },
  { x: 16, y: 0, width: 2, height: 2 },
  { x: 24, y: 0, width: 4, height: 4 },
];

function automatic(raster: Raster, cells: SliceCell[] = FOUR): ImportDialogState {
  return detectionFinished(withSettings(raster, { mode: "sheet", gridMode: "auto" }), cells);
}

describe("initial state", () => {
  it.each([
    ["a small image opens whole", 64, 64, "single"],
    ["1024 a side still opens whole", 1024, 1024, "single"],
    ["a 2000x100 sheet opens as a sheet", 2000, 100, "sheet"],
  ])("%s", (_what, width, height, mode) => {
    const state = initialImportState(image(width, height));
    expect(state.settings.mode).toBe(mode);
    expect(state.settings.target).toBe("new");
    expect(state.settings.gridMode).toBe("size");
    expect(state.settings.ignoreRemainder).toBe(true);
    expect(state.settings.alignment).toBe("bottom-center");
  });

  it("takes the background colour from the opaque top-left pixel", () => {
    expect(initialImportState(image(4, 4, 0x11223300)).settings.color).toBe(0x112233ff);
  });
});

describe("deriveImport", () => {
  it("imports a single image as one cell of its own size", () => {
    const raster = image(40, 30);
    const derived = deriveImport(raster, initialImportState(raster));
    expect(derived.cells).toEqual([{ x: 0, y: 0, width: 40, height: 30 }]);
    expect([derived.valid, derived.outputWidth, derived.outputHeight]).toEqual([true, 40, 30]);
  });

  it("reports the remainder of a grid that ignores it", () => {
    const raster = image(70, 35);
    const derived = deriveImport(raster, withSettings(raster, { mode: "sheet", frameWidth: 16, frameHeight: 16 }));
    expect(derived.cells).toHaveLength(8);
    expect(derived.remainder).toEqual({ x: 6, y: 3 });
  });

  it.each<[string, Partial<ImportSettings>, boolean]>([
    ["128 cells are valid", { frameWidth: 1, frameHeight: 1 }, true],
    ["a fractional duration is not", { frameWidth: 2, frameHeight: 1, duration: 100.5 }, false],
    ["a duration of 9 ms is not", { frameWidth: 2, frameHeight: 1, duration: 9 }, false],
  ])("%s", (_what, patch, valid) => {
    const raster = image(128, 1);
    expect(deriveImport(raster, withSettings(raster, { mode: "sheet", ...patch })).valid).toBe(valid);
  });

  it("is not valid with more than 128 cells, and no grid that cannot fit", () => {
    const raster = image(2000, 100);
    const state = withSettings(raster, { frameWidth: 10, frameHeight: 10 });
    const derived = deriveImport(raster, state);
    expect(derived.grid).toBeNull();
    expect(derived.valid).toBe(false);
  });

  it("adds the padding to the output only in automatic mode", () => {
    const raster = image(40, 10);
    const state = changeSettings(raster, automatic(raster), { padding: 2 }).state;
    const derived = deriveImport(raster, state);
    expect([derived.outputWidth, derived.outputHeight]).toEqual([8, 10]);
    expect(deriveImport(raster, changeSettings(raster, state, { padding: 33 }).state).valid).toBe(false);
  });

  it("counts only included cells", () => {
    const raster = image(40, 10);
    const state = toggleIncluded(automatic(raster), 1);
    const derived = deriveImport(raster, state);
    expect(derived.included).toEqual([FOUR[0], FOUR[2], FOUR[3]]);
    expect(derived.outputHeight).toBe(4);
    expect(deriveImport(raster, excludeAll(state, 4)).valid).toBe(false);
    expect(deriveImport(raster, includeAll(excludeAll(state, 4))).included).toHaveLength(4);
  });
});

describe("changeSettings", () => {
  it("clears exclusions and the active cell when the grid changes", () => {
    const raster = image(64, 16);
    let state = withSettings(raster, { mode: "sheet", frameWidth: 16, frameHeight: 16 });
    state = { ...toggleIncluded(state, 2), active: 3 };
    const same = changeSettings(raster, state, { duration: 200 }).state;
    expect([...same.excluded, same.active]).toEqual([2, 3]);
    const regrid = changeSettings(raster, state, { frameWidth: 32 }).state;
    expect([regrid.excluded.size, regrid.active]).toEqual([0, 0]);
  });

  it("clears detected cells and aborts detection when a detection setting changes", () => {
    const raster = image(40, 10);
    for (const patch of [{ tolerance: 3 }, { background: "color" as const }, { alpha: 1 }, { minArea: 3 }, { gap: 1 }, { color: 0xffffffff }]) {
      const change = changeSettings(raster, toggleIncluded(automatic(raster), 1), patch);
      expect(change.abortDetection).toBe(true);
      expect([change.state.detected.length, change.state.excluded.size]).toEqual([0, 0]);
    }
    const kept = changeSettings(raster, automatic(raster), { duration: 50 });
    expect([kept.abortDetection, kept.state.detected.length]).toEqual([false, 4]);
  });

  it("re-sorts detected cells when the order changes, exclusions following their cells", () => {
    const raster = image(40, 20);
    const cells = [
      { x: 0, y: 0, width: 4, height: 4 },
      { x: 10, y: 0, width: 4, height: 4 },
      { x: 0, y: 10, width: 4, height: 4 },
    ];
    const state = toggleIncluded(automatic(raster, cells), 1);
    const change = changeSettings(raster, state, { order: "column" });
    expect(change.abortDetection).toBe(true);
    expect(change.state.detected.map((cell) => [cell.x, cell.y])).toEqual([[0, 0], [0, 10], [10, 0]]);
    expect([...change.state.excluded]).toEqual([2]);
  });

  it("takes counts or the cell size from the current grid when the grid mode switches", () => {
    const raster = image(64, 32);
    const bySize = withSettings(raster, { mode: "sheet", frameWidth: 16, frameHeight: 8 });
    const byCount = changeSettings(raster, bySize, { gridMode: "count" }).state;
    expect([byCount.settings.columns, byCount.settings.rows]).toEqual([4, 4]);
    const back = changeSettings(raster, changeSettings(raster, byCount, { columns: 2 }).state, { gridMode: "size" }).state;
    expect([back.settings.frameWidth, back.settings.frameHeight]).toEqual([32, 8]);
  });

  it("resets the target when the mode changes", () => {
    const raster = image(16, 16);
    const layer = withSettings(raster, { target: "layer" });
    expect(changeSettings(raster, layer, { mode: "sheet" }).state.settings.target).toBe("new");
  });
});

describe("detectionFinished", () => {
  it("replaces the boxes, clears exclusions, and reports an empty answer", () => {
    const raster = image(40, 10);
    const before = { ...toggleIncluded(automatic(raster), 1), active: 3 };
    const after = detectionFinished(before, FOUR.slice(0, 2));
    expect([after.detected.length, after.excluded.size, after.active, after.errorKey]).toEqual([2, 0, 0, null]);
    expect(detectionFinished(before, []).errorKey).toBe("sliceNoResults");
  });
});

describe("editing detected cells", () => {
  const raster = image(40, 20);

  it("keeps the former third cell excluded after the second is deleted", () => {
    let state = toggleIncluded(automatic(raster), 2);
    state = deleteCell({ ...state, active: 1 });
    expect(state.detected).toEqual([FOUR[0], FOUR[2], FOUR[3]]);
    expect([...state.excluded]).toEqual([1]);
  });

  it("drops the exclusion of the deleted cell itself", () => {
    const state = deleteCell({ ...toggleIncluded(automatic(raster), 1), active: 1 });
    expect(state.excluded.size).toBe(0);
  });

  it("sorting carries the active cell and exclusions along", () => {
    const cells = [FOUR[3], FOUR[0], FOUR[2]];
    const state = sortCells({ ...toggleIncluded(automatic(raster, cells), 0), active: 2 });
    expect(state.detected).toEqual([FOUR[0], FOUR[2], FOUR[3]]);
    expect([...state.excluded]).toEqual([2]);
    expect(state.active).toBe(1);
  });

  it("adds a box of at most 32 pixels and makes it active, up to 512", () => {
    const small = image(20, 50);
    const state = addCell(small, automatic(small, []));
    expect(state.detected).toEqual([{ x: 0, y: 0, width: 20, height: 32 }]);
    expect(state.active).toBe(0);
    const full = automatic(small, Array.from({ length: 512 }, () => ({ x: 0, y: 0, width: 1, height: 1 })));
    expect(addCell(small, full)).toBe(full);
  });

  it.each<[string, SliceCell, boolean]>([
    ["a cell inside", { x: 36, y: 16, width: 4, height: 4 }, true],
    ["a cell past the edge", { x: 37, y: 16, width: 4, height: 4 }, false],
    ["a fractional cell", { x: 1.5, y: 0, width: 4, height: 4 }, false],
    ["an empty cell", { x: 0, y: 0, width: 0, height: 4 }, false],
  ])("replaces %s only when whole and inside", (_what, cell, accepted) => {
    const state = { ...automatic(raster), playing: true };
    const next = replaceCell(raster, state, 0, cell);
    expect(next.detected[0]).toEqual(accepted ? cell : FOUR[0]);
    expect(next.playing).toBe(!accepted);
  });

  it("steps through all cells with wrap-around, and plays through included ones", () => {
    const state = toggleIncluded(automatic(raster), 1);
    expect(stepCell(state, 4, -1).active).toBe(3);
    expect(stepCell({ ...state, active: 3 }, 4, 1).active).toBe(0);
    expect(nextIncluded(state, 4).active).toBe(2);
    expect(nextIncluded({ ...state, active: 3 }, 4).active).toBe(0);
  });
});

describe("confirmImport", () => {
  it("adds a single image as a layer when asked and allowed", () => {
    const raster = image(16, 16);
    const state = withSettings(raster, { target: "layer" });
    expect(confirmImport(raster, state, true)).toEqual({ layer: true });
    expect("project" in confirmImport(raster, state, false)).toBe(true);
  });

  it("stands sprites of different sizes on the bottom padding of frames of the largest size", () => {
    const raster = image(40, 20);
    raster.pixels.fill(0xff0000ff);
    const state = changeSettings(raster, automatic(raster), { padding: 2 }).state;
    const outcome = confirmImport(raster, state, false);
    if (!("project" in outcome)) throw new Error("expected a project");
    const { project } = outcome;
    expect([project.width, project.height, project.frames.length]).toEqual([8, 10, 4]);
    const small = project.frames[2].cels[0];
    // The 2x2 sprite: centred (x 3..4) and standing on the padding (rows 6..7).
    expect(small[7 * 8 + 3]).toBe(0xff0000ff);
    expect(small[8 * 8 + 3]).toBe(0);
    expect(small[5 * 8 + 3]).toBe(0);
  });

  it("removes the background colour only when asked, in automatic mode", () => {
    const raster = image(4, 1);
    raster.pixels.set([0x000000ff, 0xffffffff, 0x000000ff, 0x00000000]);
    let state = automatic(raster, [{ x: 0, y: 0, width: 4, height: 1 }]);
    state = changeSettings(raster, state, { background: "color", color: 0x000000ff }).state;
    state = detectionFinished(state, [{ x: 0, y: 0, width: 4, height: 1 }]);
    const keep = confirmImport(raster, state, false) as { project: { frames: { cels: Uint32Array[] }[] } };
    expect(Array.from(keep.project.frames[0].cels[0])).toEqual([0x000000ff, 0xffffffff, 0x000000ff, 0]);
    const removed = confirmImport(raster, changeSettings(raster, state, { removeBackground: true }).state, false) as typeof keep;
    expect(Array.from(removed.project.frames[0].cels[0])).toEqual([0, 0xffffffff, 0, 0]);
  });

  it("uses 100 ms for a single image whatever the duration field holds", () => {
    const raster = image(4, 4);
    const state = withSettings(raster, { duration: 5 });
    const outcome = confirmImport(raster, state, false) as { project: { frames: { durationMs: number }[] } };
    expect(outcome.project.frames[0].durationMs).toBe(100);
  });
});
