// The export runners' calls to the host, with the worker used from its threshold.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createProject, type Project } from "../model/document";
import { mockWorkerClass } from "../workers/mock-worker";
import { C_EXPORT_FAILED, runCExportJob, writeCSource } from "./c-source";
import { COMPAT_EXPORT_FAILED, runCompatExportJob, type CompatExportOptions } from "./compat-transform";

const invoke = vi.fn();
const options: CompatExportOptions = { piskelMode: "layers", piskelFps: 12.5, zipSplitLayers: true, zipUseLayerNames: true, zipPrefix: "帧/a b" };

async function load(desktop: boolean) {
  vi.resetModules();
  vi.doMock("../host/bridge", () => ({ isDesktop: desktop, invoke }));
  return { compat: await import("./compat-export"), c: await import("./c-export") };
}

function project(width: number, height: number, frames: number): Project {
  const doc = createProject(width, height, "Hero");
  for (let i = 1; i < frames; i++) doc.frames.push({ id: `f${i}`, durationMs: 100, cels: [new Uint32Array(width * height)] });
  return doc;
}

beforeEach(() => invoke.mockReset().mockResolvedValue(true));
afterEach(() => vi.unstubAllGlobals());

describe("exportCompatible", () => {
  it("sends the project text with every option as a header", async () => {
    const { compat } = await load(true);
    const doc = project(2, 2, 3);
    expect(await compat.exportCompatible(doc, "zip", [2, 0, 2], options, 3)).toBe(true);
    const [command, call] = invoke.mock.lastCall!;
    expect(command).toBe("export_compatible");
    expect(call.headers).toEqual({
      "x-kadro-export-format": "zip",
      "x-kadro-export-fps": "12.5",
      "x-kadro-export-scale": "3",
      "x-kadro-export-split": "true",
      "x-kadro-export-names": "true",
      "x-kadro-export-prefix": "%E5%B8%A7%2Fa%20b",
      "x-kadro-export-indices": "2,0,2",
    });
    expect(new TextDecoder().decode(call.body)).toContain('"format":"kadro"');
  });

  it("sends every frame for the exchange project and refuses before any call", async () => {
    const { compat } = await load(true);
    await compat.exportCompatible(project(1, 1, 3), "piskel", [1], options, 1);
    expect(invoke.mock.lastCall![1].headers["x-kadro-export-indices"]).toBe("0,1,2");
    invoke.mockClear();
    await expect(compat.exportCompatible(project(1, 1, 1), "zip", [], options, 1)).rejects.toThrow("compatExportInvalid");
    expect(invoke).not.toHaveBeenCalled();
    const browser = await load(false);
    await expect(browser.compat.exportCompatible(project(1, 1, 1), "zip", [0], options, 1)).rejects.toThrow("compatDesktopOnly");
  });

  it("writes the text in a worker from 65,536 pixel cells", async () => {
    const { MockWorker, log } = mockWorkerClass(runCompatExportJob, COMPAT_EXPORT_FAILED);
    vi.stubGlobal("Worker", MockWorker);
    const { compat } = await load(true);
    await compat.runCompatExport(project(255, 257, 1), "zip", options);
    expect(log.created).toHaveLength(0);
    const bytes = await compat.runCompatExport(project(256, 256, 1), "zip", options);
    expect(log.created).toHaveLength(1);
    expect(log.created[0].url).toContain("compat-export.worker");
    expect(new TextDecoder().decode(bytes.subarray(0, 30))).toBe('{"format":"kadro","version":5,');
  });
});

describe("exportCSource", () => {
  it("sends the text with its identifier, from a worker when large", async () => {
    const { MockWorker, log } = mockWorkerClass(runCExportJob, C_EXPORT_FAILED);
    vi.stubGlobal("Worker", MockWorker);
    const { c } = await load(true);
    const small = project(2, 2, 2);
    expect(await c.exportCSource(small, [1, 0])).toBe(true);
    expect(invoke.mock.lastCall![0]).toBe("export_c");
    expect(invoke.mock.lastCall![1].headers).toEqual({ "x-kadro-export-name": "kadro_hero" });
    expect(new TextDecoder().decode(invoke.mock.lastCall![1].body)).toBe(writeCSource(small, [1, 0]));
    expect(log.created).toHaveLength(0);
    await c.exportCSource(project(256, 128, 2), [0, 1]);
    expect(log.created).toHaveLength(1);
    await expect(c.exportCSource(small, [])).rejects.toThrow("cExportInvalid");
  });
});
