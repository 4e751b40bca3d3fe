import { beforeEach, describe, expect, it, vi } from "vitest";
import { testEngine } from "../model/engine-fixtures";
import { initialExportSettings } from "../export/export-choices";
import { ActionRunner } from "./action-runner";

const calls = { png: vi.fn(), gif: vi.fn(), atlas: vi.fn(), compat: vi.fn(), c: vi.fn() };
vi.mock("../host/commands", () => ({ exportPngImage: calls.png, exportGifAnimation: calls.gif, exportAtlasBundle: calls.atlas }));
vi.mock("../export/compat-export", () => ({ exportCompatible: calls.compat }));
vi.mock("../export/c-export", () => ({ exportCSource: calls.c }));

const { runExport } = await import("./export-flow");

function scene() {
  const engine = testEngine(3);
  const errors: string[] = [];
  const statuses: string[] = [];
  const runner = new ActionRunner(() => undefined, (key) => errors.push(key), () => undefined);
  const saveAs = vi.fn(async () => undefined);
  const deps = { engine, runAction: (action: () => unknown) => runner.run(action), stopPlayback: () => undefined, setStatus: (key: string) => statuses.push(key), saveAs };
  const options = initialExportSettings(engine.document, null);
  return { engine, errors, statuses, saveAs, deps: deps as Parameters<typeof runExport>[0], options };
}

beforeEach(() => {
  for (const call of Object.values(calls)) call.mockReset().mockResolvedValue(true);
});

describe("runExport", () => {
  it("runs each format's export and shows its status once a file is written", async () => {
    const { deps, engine, statuses, saveAs, options } = scene();
    await runExport(deps, "vintra", [0, 1, 2], options);
    expect(saveAs).toHaveBeenCalled();
    await runExport(deps, "gif", [2, 0], options);
    expect(calls.gif.mock.calls[0][0].frames.map((frame: { id: string }) => frame.id)).toEqual(["f2", "f0"]);
    await runExport(deps, "zip", [1], { ...options, scale: 4 });
    expect(calls.compat).toHaveBeenCalledWith(engine.document, "zip", [1], expect.anything(), 4);
    await runExport(deps, "piskel", [0, 1, 2], options);
    await runExport(deps, "c", [0], options);
    await runExport(deps, "atlas", [0], options);
    await runExport(deps, "sheet", [0, 1], { ...options, columns: 2 });
    expect(calls.png.mock.calls[0][0]).toMatchObject({ name: "Test-spritesheet", width: 8, height: 4 });
    await runExport(deps, "current", [], options);
    expect(calls.png.mock.calls[1][0]).toMatchObject({ name: "Test", width: 4, height: 4 });
    expect(statuses).toEqual(["gifDone", "compatExportDone", "compatExportDone", "cExportDone", "atlasDone", "exportDone", "exportDone"]);

    calls.gif.mockResolvedValueOnce(false);
    await runExport(deps, "gif", [0], options);
    expect(statuses).toHaveLength(7);
  });
});
