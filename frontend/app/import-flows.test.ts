import { beforeEach, describe, expect, it, vi } from "vitest";
import type { MessageKey } from "../i18n";
import type { Raster } from "../import/raster";
import { createProject } from "../model/document";
import { EditorEngine } from "../model/engine";
import { ActionRunner } from "./action-runner";
import type { ImportResult } from "../host/commands";
import type { PixelSource } from "../import/pixel-source";
import type { ImageImport } from "./import-flows";

const host = vi.hoisted(() => ({ openPngImage: vi.fn(), importAtlasBundle: vi.fn(), importAnimationFile: vi.fn() }));
vi.mock("../host/commands", () => host);
const sources = vi.hoisted(() => ({ openPixelSource: vi.fn(), releasePixelSource: vi.fn() }));
vi.mock("../import/pixel-source", () => sources);

const { createImportFlows } = await import("./import-flows");

function raster(width: number, height: number): Raster {
  return { name: "art", width, height, pixels: new Uint32Array(width * height).fill(0xff0000ff) };
}

function setup(dirty = false) {
  const engine = new EditorEngine(createProject(4, 4, "Doc"));
  if (dirty) engine.markUnsaved();
  const errors: MessageKey[] = [];
  const runner = new ActionRunner(() => undefined, (key) => errors.push(key), () => undefined);
  const state = {
    status: "ready" as MessageKey,
    forgotten: 0,
    fits: 0,
    stops: 0,
    discardAsked: [] as (() => unknown)[],
    shown: [] as ImageImport[],
    imported: [] as ImportResult[],
    pixelize: [] as (PixelSource | null)[],
  };
  const flows = createImportFlows({
    engine,
    runAction: (action) => runner.run(action),
    guardUnsaved: (action) => {
      if (engine.dirty) state.discardAsked.push(action);
      else void action();
    },
    edit: (change) => change(),
    stopPlayback: () => state.stops++,
    setStatus: (key) => (state.status = key),
    forgetFile: () => state.forgotten++,
    fitView: () => state.fits++,
    showImageImport: (request) => state.shown.push(request),
    showImported: (imported) => state.imported.push(imported),
    showPixelize: (source) => state.pixelize.push(source),
  });
  return { engine, flows, state, errors };
}

beforeEach(() => vi.clearAllMocks());

describe("import flows", () => {
  it("opens the image import dialog with an opened PNG; a cancel shows nothing", async () => {
    const { flows, state } = setup();
    host.openPngImage.mockResolvedValueOnce(null).mockResolvedValueOnce(raster(8, 8));
    await flows.importPng();
    expect(state.shown).toHaveLength(0);
    await flows.importPng();
    expect(state.shown).toHaveLength(1);
    expect(state.shown[0].kind).toBe("png");
  });

  it("opens the confirmation with an imported atlas bundle or GIF; a cancel shows nothing", async () => {
    const { engine, flows, state } = setup();
    const walk: ImportResult = { document: createProject(8, 8, "walk"), warnings: ["atlasImportFlattened"] };
    host.importAtlasBundle.mockResolvedValueOnce(null).mockResolvedValueOnce(walk);
    await flows.importAtlas();
    expect(state.imported).toEqual([]);
    await flows.importAtlas();
    expect(state.imported).toEqual([walk]);
    host.importAnimationFile.mockResolvedValueOnce(walk);
    await flows.importAnimation("gif");
    expect(host.importAnimationFile).toHaveBeenCalledWith("gif");
    expect(state.imported).toHaveLength(2);
    // Nothing changes until the confirmation says so; playback stopped first each time.
    expect(engine.document.name).toBe("Doc");
    expect(state.stops).toBe(3);
  });

  it("an import that fails ends in the error dialog and leaves the document", async () => {
    const { engine, flows, state, errors } = setup();
    host.importAnimationFile.mockRejectedValueOnce("ANIMATION_IMPORT_LIMIT");
    host.importAtlasBundle.mockRejectedValueOnce("ATLAS_IMPORT_SCALE_CHANGED");
    await flows.importAnimation("gif");
    await flows.importAtlas();
    expect(errors).toEqual(["animationImportLimit", "atlasImportScaleChanged"]);
    expect(state.imported).toEqual([]);
    expect(engine.document.name).toBe("Doc");
  });

  it("offers a layer only for a PNG of exactly the document's size", () => {
    const { flows } = setup();
    expect(flows.canLayer({ kind: "png", image: raster(4, 4) })).toBe(true);
    expect(flows.canLayer({ kind: "png", image: raster(4, 3) })).toBe(false);
    expect(flows.canLayer({ kind: "png", image: raster(8, 8) })).toBe(false);
  });

  it("offers a clipboard image as a layer when it is no larger than the document, placed inside it", () => {
    const { engine, flows, state } = setup();
    expect(flows.canLayer({ kind: "clipboard", image: raster(4, 4) })).toBe(true);
    expect(flows.canLayer({ kind: "clipboard", image: raster(2, 3) })).toBe(true);
    expect(flows.canLayer({ kind: "clipboard", image: raster(5, 4) })).toBe(false);
    // A pixelised image is placed the same way.
    expect(flows.canLayer({ kind: "processed", image: raster(2, 3) })).toBe(true);
    expect(flows.layerPlacement({ kind: "processed", image: raster(2, 3) })).toEqual({ x: 0, y: 0 });
    expect(flows.layerPlacement({ kind: "png", image: raster(4, 4) })).toBeUndefined();
    engine.setSelection({ x: 3, y: 1, width: 1, height: 1 });
    const request: ImageImport = { kind: "clipboard", image: raster(2, 2) };
    expect(flows.layerPlacement(request)).toEqual({ x: 2, y: 1 });
    flows.confirmImage(request, undefined);
    const cel = engine.document.frames[engine.frameIndex].cels[1];
    const painted = [...cel.keys()].filter((index) => cel[index] !== 0);
    expect(painted).toEqual([1 * 4 + 2, 1 * 4 + 3, 2 * 4 + 2, 2 * 4 + 3]);
    expect(state.status).toBe("importDone");
  });

  it("a new project replaces the document unsaved, without a file, after the discard question", () => {
    const { engine, flows, state } = setup(true);
    const project = createProject(8, 2, "sheet");
    flows.confirmImage({ kind: "png", image: raster(8, 2) }, project);
    expect(engine.document.name).toBe("Doc");
    expect(state.discardAsked).toHaveLength(1);
    state.discardAsked[0]();
    expect(engine.document).toBe(project);
    expect(engine.dirty).toBe(true);
    expect([state.forgotten, state.status]).toEqual([1, "importDone"]);
  });

  it("a layer lands above the current one in the current frame only", () => {
    const { engine, flows, state } = setup();
    engine.addFrame();
    flows.confirmImage({ kind: "png", image: raster(4, 4) }, undefined);
    expect(engine.document.layers).toHaveLength(2);
    expect(engine.document.frames[engine.frameIndex].cels[1][0]).toBe(0xff0000ff);
    expect(engine.document.frames.find((_, index) => index !== engine.frameIndex)!.cels[1][0]).toBe(0);
    expect([state.status, state.forgotten]).toEqual(["importDone", 0]);
  });

  it("an imported animation replaces the document, fits the view and reports it", () => {
    const { engine, flows, state } = setup();
    const document = createProject(16, 16, "walk");
    flows.confirmImported({ document, warnings: [] });
    expect(engine.document).toBe(document);
    expect(engine.dirty).toBe(true);
    expect([state.fits, state.forgotten, state.status]).toEqual([1, 1, "animationImported"]);
  });

  it("shows the pixelisation dialog on an opened reference image; a cancel shows nothing", async () => {
    const { flows, state } = setup();
    const source = { id: 4, name: "photo", width: 40, height: 20, preview: raster(40, 20) };
    sources.openPixelSource.mockResolvedValueOnce(null).mockResolvedValueOnce(source);
    await flows.openPixelize();
    expect(state.pixelize).toEqual([]);
    await flows.openPixelize();
    expect(state.pixelize).toEqual([source]);
  });

  it("closing or applying pixelisation releases the reference image; applying opens the image import", async () => {
    const { flows, state } = setup();
    const source = { id: 4, name: "photo", width: 40, height: 20, preview: raster(40, 20) };
    sources.releasePixelSource.mockResolvedValue(undefined);
    flows.closePixelize(source);
    expect(state.pixelize).toEqual([null]);
    expect(sources.releasePixelSource).toHaveBeenLastCalledWith(source);
    expect(state.shown).toEqual([]);

    const result = raster(20, 10);
    flows.confirmPixelized(source, result);
    expect(state.pixelize).toEqual([null, null]);
    expect(sources.releasePixelSource).toHaveBeenCalledTimes(2);
    expect(state.shown).toEqual([{ kind: "processed", image: result }]);
  });

  it("a release that fails is only logged", async () => {
    const { flows, state, errors } = setup();
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    sources.releasePixelSource.mockRejectedValueOnce("pixelSourceInvalid");
    flows.closePixelize({ id: 4, name: "photo", width: 1, height: 1, preview: raster(1, 1) });
    await vi.waitFor(() => expect(logged).toHaveBeenCalledWith("pixelSourceInvalid"));
    expect(errors).toEqual([]);
    expect(state.status).toBe("ready");
    logged.mockRestore();
  });
});
