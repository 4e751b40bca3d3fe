import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createProject } from "../model/document";
import { EditorEngine } from "../model/engine";
import { ActionRunner } from "./action-runner";
import type { MessageKey } from "../i18n";

const host = vi.hoisted(() => ({
  fileName: "",
  isDesktop: true,
  openProjectFile: vi.fn(),
  openStartupProject: vi.fn(),
  saveProjectFile: vi.fn(),
  clearFileSession: vi.fn(),
}));
vi.mock("../host/commands", () => ({
  get isDesktop() {
    return host.isDesktop;
  },
  openProjectFile: host.openProjectFile,
  openStartupProject: host.openStartupProject,
  saveProjectFile: host.saveProjectFile,
  clearFileSession: host.clearFileSession,
  getCurrentFileName: () => host.fileName,
}));

const { createDocumentFlows, newCanvasZoom, INITIAL_NEW_CANVAS_FORM } = await import("./document-flows");

function setup() {
  const engine = new EditorEngine();
  const errors: MessageKey[] = [];
  const state = { status: "ready" as MessageKey, fileName: "", busy: false, zoom: 0, zoomEpoch: -1, fits: 0, flushes: 0, discardAsked: 0, pending: Promise.resolve() as unknown };
  const runner = new ActionRunner((busy) => (state.busy = busy), (key) => errors.push(key), () => undefined);
  const flows = createDocumentFlows({
    engine,
    runAction: (action) => runner.run(action),
    guardUnsaved: (action) => {
      if (engine.dirty) state.discardAsked++;
      else state.pending = action();
    },
    stopPlayback: () => undefined,
    setStatus: (key) => (state.status = key),
    setFileName: (name) => (state.fileName = name),
    fitView: () => state.fits++,
    presetView: (epoch, zoom) => {
      state.zoom = zoom;
      state.zoomEpoch = epoch;
    },
    drafts: { flush: async () => void state.flushes++, clear: async () => undefined },
  });
  return { engine, flows, state, errors };
}

beforeEach(() => {
  vi.clearAllMocks();
  host.fileName = "";
  host.isDesktop = true;
});
afterEach(() => {
  vi.unstubAllGlobals();
});

/** The page's frames, drawn when the test says. */
function heldFrames() {
  const waiting: Array<() => void> = [];
  vi.stubGlobal("requestAnimationFrame", (callback: () => void) => waiting.push(callback));
  return {
    draw() {
      for (const callback of waiting.splice(0)) callback();
    },
  };
}
const tasks = (count = 3) => new Promise<void>((resolve) => {
  const next = (left: number) => (left === 0 ? resolve() : setTimeout(() => next(left - 1), 0));
  next(count);
});

describe("frames between the steps of a large open or save", () => {
  it("a save copies the document only once the busy editor has been drawn", async () => {
    const frames = heldFrames();
    const { flows, engine, state } = setup();
    engine.addLayer();
    host.saveProjectFile.mockResolvedValueOnce(true);
    const saving = flows.saveDocument();
    await tasks();
    expect(state.busy).toBe(true);
    expect(host.saveProjectFile).not.toHaveBeenCalled();
    frames.draw();
    await saving;
    expect(host.saveProjectFile).toHaveBeenCalledTimes(1);
    expect(engine.dirty).toBe(false);
  });

  it("an open ends, and its busy state with it, once the opened document has been drawn", async () => {
    const frames = heldFrames();
    const { flows, state, engine } = setup();
    host.openProjectFile.mockResolvedValueOnce(createProject(8, 8, "Hero"));
    flows.openDocument();
    await tasks();
    expect([engine.document.name, state.status, state.busy]).toEqual(["Hero", "openDone", true]);
    frames.draw();
    await state.pending;
    expect(state.busy).toBe(false);
  });

  it("a page that draws no frame still goes on", async () => {
    heldFrames();
    const { flows, state, engine } = setup();
    engine.addLayer();
    host.saveProjectFile.mockResolvedValueOnce(true);
    await flows.saveDocument();
    expect([host.saveProjectFile.mock.calls.length, state.busy, engine.dirty]).toEqual([1, false, false]);
  });
});

describe("new canvas", () => {
  it.each([
    [1024, 1, 1],
    [32, 32, 12],
    [100, 50, 3],
    [1, 1, 12],
  ])("a %i x %i canvas opens at zoom %i", (width, height, zoom) => {
    expect(newCanvasZoom(width, height)).toBe(zoom);
    const { flows, state, engine } = setup();
    state.fileName = "old.vintra";
    expect(flows.createCanvas({ ...INITIAL_NEW_CANVAS_FORM, width, height, name: "  Hero  " })).toBe(true);
    expect([engine.document.width, engine.document.height, engine.document.name]).toEqual([width, height, "Hero"]);
    expect([state.zoom, state.zoomEpoch]).toEqual([zoom, engine.documentEpoch]);
    expect(state.fileName).toBe("");
    expect(host.clearFileSession).toHaveBeenCalledTimes(1);
  });

  it.each([0, 1025, 2.5, Number.NaN])("refuses width %s and changes nothing", (width) => {
    const { flows, engine } = setup();
    const before = engine.document;
    expect(flows.createCanvas({ ...INITIAL_NEW_CANVAS_FORM, width })).toBe(false);
    expect(flows.createCanvas({ ...INITIAL_NEW_CANVAS_FORM, height: width })).toBe(false);
    expect(engine.document).toBe(before);
    expect(host.clearFileSession).not.toHaveBeenCalled();
  });

  it("names an unnamed canvas Untitled", () => {
    const { flows, engine } = setup();
    flows.createCanvas({ ...INITIAL_NEW_CANVAS_FORM, name: "   " });
    expect(engine.document.name).toBe("Untitled");
  });
});

describe("open", () => {
  it("replaces the document, shows the file name and fits the view", async () => {
    const { flows, state, engine } = setup();
    host.openProjectFile.mockImplementation(async () => {
      host.fileName = "hero.vintra";
      return createProject(8, 8, "Hero");
    });
    flows.openDocument();
    await state.pending;
    expect(state.status).toBe("openDone");
    expect(engine.document.name).toBe("Hero");
    expect(state.fileName).toBe("hero.vintra");
    expect(state.fits).toBe(1);
  });

  it.each([
    ["an open", (flows: ReturnType<typeof setup>["flows"]) => flows.openDocument(), host.openProjectFile],
    ["the startup open", (flows: ReturnType<typeof setup>["flows"]) => void flows.openStartupDocument(), host.openStartupProject],
  ])("%s starts the background compositor's workers before it reads the file", async (_, open, read) => {
    const { flows, engine } = setup();
    const order: string[] = [];
    engine.backgroundCompositor = { takes: () => false, composite: () => Promise.reject(new Error("unused")), warm: () => order.push("warm") };
    read.mockImplementationOnce(async () => {
      order.push("read");
      return null;
    });
    open(flows);
    await tasks();
    expect(order).toEqual(["warm", "read"]);
  });

  it("does nothing when cancelled and keeps the document on failure", async () => {
    const { flows, state, engine, errors } = setup();
    const before = engine.document;
    host.openProjectFile.mockResolvedValueOnce(null);
    flows.openDocument();
    await state.pending;
    expect(host.openProjectFile).toHaveBeenCalledTimes(1);
    host.openProjectFile.mockRejectedValueOnce(new TypeError("The encoded data was not valid for encoding utf-8"));
    flows.openDocument();
    await state.pending;
    expect(errors).toEqual(["errorBody"]);
    expect(engine.document).toBe(before);
    expect(state.status).toBe("ready");
  });

  it("asks before throwing away unsaved changes", () => {
    const { flows, state, engine } = setup();
    engine.addLayer();
    flows.openDocument();
    expect(state.discardAsked).toBe(1);
    expect(host.openProjectFile).not.toHaveBeenCalled();
  });
});

describe("save", () => {
  it("marks the captured state saved, flushes the drafts and shows the status", async () => {
    const { flows, state, engine } = setup();
    engine.addLayer();
    host.saveProjectFile.mockImplementationOnce(async () => {
      host.fileName = "a.vintra";
      return true;
    });
    await flows.saveDocument();
    expect(host.saveProjectFile).toHaveBeenCalledWith(expect.objectContaining({ layers: engine.document.layers }), false);
    expect(engine.dirty).toBe(false);
    expect(state.fileName).toBe("a.vintra");
    expect(state.flushes).toBe(1);
    expect(state.status).toBe("saveDone");
  });

  it("keeps an edit made while saving unsaved", async () => {
    const { flows, engine } = setup();
    engine.addLayer();
    host.saveProjectFile.mockImplementationOnce(async () => {
      engine.addLayer();
      return true;
    });
    await flows.saveDocument(true);
    expect(engine.dirty).toBe(true);
  });

  it("leaves everything as it was after a cancel or a failure", async () => {
    const { flows, state, engine, errors } = setup();
    engine.addLayer();
    host.saveProjectFile.mockResolvedValueOnce(false);
    await flows.saveDocument();
    expect([engine.dirty, state.status, state.flushes, errors.length]).toEqual([true, "ready", 0, 0]);
    host.saveProjectFile.mockRejectedValueOnce("EXTERNAL_FILE_CHANGED");
    await flows.saveDocument();
    expect(errors).toEqual(["externalFileChanged"]);
    expect([engine.dirty, state.status]).toEqual([true, "ready"]);
  });
});

describe("startup project", () => {
  it("opens like an open and fits the view", async () => {
    const { flows, state, engine } = setup();
    host.openStartupProject.mockImplementationOnce(async () => {
      host.fileName = "hero.VINTRA";
      return createProject(4, 4, "Hero");
    });
    await flows.openStartupDocument();
    expect([engine.document.name, state.fileName, state.fits, state.status]).toEqual(["Hero", "hero.VINTRA", 1, "openDone"]);
  });

  it("asks nothing outside the desktop host", async () => {
    host.isDesktop = false;
    const { flows } = setup();
    await flows.openStartupDocument();
    expect(host.openStartupProject).not.toHaveBeenCalled();
  });
});
