import { beforeEach, describe, expect, it, vi } from "vitest";
import type { MessageKey } from "../i18n";
import { testEngine } from "../model/engine-fixtures";
import { ActionRunner } from "./action-runner";

const invoke = vi.fn();
vi.mock("../host/bridge", () => ({ isDesktop: true, invoke }));
const { exportCurrentFrame } = await import("./export-flow");

function setup() {
  const engine = testEngine(2, 2, 2, 1);
  engine.document.name = "Hero";
  engine.document.frames[0].cels[0][0] = 0x112233ff;
  engine.document.frames[1].cels[0][0] = 0x445566ff;
  engine.setCurrent(1, 1);
  const events: string[] = [];
  const runner = new ActionRunner(() => undefined, (key) => events.push(`error ${key}`), () => undefined);
  const run = () =>
    exportCurrentFrame({
      engine,
      runAction: (action) => runner.run(action),
      stopPlayback: () => events.push("stop playback"),
      setStatus: (key: MessageKey) => events.push(`status ${key}`),
    });
  return { engine, events, run };
}

beforeEach(() => invoke.mockReset());

describe("exporting the current frame", () => {
  it("sends the current frame's composite, with the stroke in progress, and reports it", async () => {
    const { engine, events, run } = setup();
    engine.beginStroke();
    engine.setPixel(1, 0, 0xff000080);
    invoke.mockResolvedValueOnce(true);
    await run();
    expect(engine.hasPendingStroke).toBe(false);
    expect(invoke).toHaveBeenCalledWith("export_png", { name: "Hero", width: 2, height: 1, rgba: [0x44, 0x55, 0x66, 0xff, 0xff, 0, 0, 0x80] });
    expect(events).toEqual(["stop playback", "status exportDone"]);
  });

  it.each([
    ["a cancelled dialog", () => invoke.mockResolvedValueOnce(false), ["stop playback"]],
    ["a refused buffer", () => invoke.mockRejectedValueOnce("Invalid RGBA buffer"), ["stop playback", "error errorBody"]],
  ])("%s changes no status", async (_name, answer, expected) => {
    const { events, run } = setup();
    answer();
    await run();
    expect(events).toEqual(expected);
  });
});
