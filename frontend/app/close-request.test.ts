import { describe, expect, it } from "vitest";
import type { Project } from "../model/document";
import { EditorEngine } from "../model/engine";
import { testProject } from "../model/engine-fixtures";
import { RecoveryAutosaver } from "../files/recovery-autosaver";
import type { RecoveryStore } from "../files/recovery-types";
import { ActionRunner, type Action } from "./action-runner";
import { createCloseRequestHandler } from "./close-request";

function scenario(options: { busy?: boolean; dirty?: boolean; drafts?: boolean }) {
  const events: string[] = [];
  let discard: Action | null = null;
  const runner = new ActionRunner(() => undefined, (key) => events.push(`error ${key}`));
  const handler = createCloseRequestHandler({
    isBusy: () => options.busy ?? false,
    endStroke: () => undefined,
    isDirty: () => options.dirty ?? false,
    stopPlayback: () => events.push("stop playback"),
    drafts:
      options.drafts === false
        ? null
        : {
            flush: async () => void events.push("flush draft"),
            clear: async () => void events.push("clear draft"),
          },
    askDiscard: (action) => {
      events.push("ask discard");
      discard = action;
    },
    runAction: (action) => runner.run(action),
    destroyWindow: async () => void events.push("destroy"),
  });
  let prevented = false;
  const close = () => handler({ preventDefault: () => void (prevented = true) });
  return { events, close, confirm: () => discard?.(), wasPrevented: () => prevented };
}

describe("close request", () => {
  it.each([
    ["busy and clean", { busy: true }],
    ["busy and dirty", { busy: true, dirty: true }],
  ])("does nothing while %s", async (_, options) => {
    const run = scenario(options);
    await run.close();
    expect(run.events).toEqual([]);
    expect(run.wasPrevented()).toBe(true);
  });

  it("asks before discarding unsaved changes and closes only on confirmation", async () => {
    const run = scenario({ dirty: true });
    await run.close();
    expect(run.events).toEqual(["stop playback", "flush draft", "ask discard"]);
    await run.confirm();
    expect(run.events).toEqual(["stop playback", "flush draft", "ask discard", "clear draft", "destroy"]);
  });

  it("deletes the draft and destroys a clean window at once", async () => {
    const run = scenario({});
    await run.close();
    expect(run.events).toEqual(["clear draft", "destroy"]);
    expect(run.wasPrevented()).toBe(true);
  });

  it("closes a clean window without a recovery keeper", async () => {
    const run = scenario({ drafts: false });
    await run.close();
    expect(run.events).toEqual(["destroy"]);
  });

  it.each([
    ["a clean document", false],
    ["unsaved changes", true],
  ])("during a stroke on %s ends the stroke and keeps it in the recovery copy before asking", async (_name, changedBefore) => {
    const engine = new EditorEngine(testProject(1, 1, 4, 4));
    if (changedBefore) {
      engine.beginStroke();
      engine.setPixel(0, 0, 0x112233ff);
      engine.endStroke();
    }
    const written: Project[] = [];
    const store: RecoveryStore = {
      writeDocument: async (_id, document) => void written.push(document),
      write: async () => undefined,
      list: async () => ({ records: [], unreadable: 0, truncated: false }),
      has: async () => false,
      read: async () => null,
      remove: async () => undefined,
    };
    const drafts = new RecoveryAutosaver(engine, store, () => undefined);
    const events: string[] = [];
    const runner = new ActionRunner(() => undefined, () => undefined);
    const handler = createCloseRequestHandler({
      isBusy: () => runner.busy,
      endStroke: () => engine.endStroke(),
      isDirty: () => engine.dirty,
      stopPlayback: () => undefined,
      drafts,
      askDiscard: () => events.push("ask discard"),
      runAction: (action) => runner.run(action),
      destroyWindow: async () => void events.push("destroy"),
    });
    engine.beginStroke();
    engine.setPixel(3, 3, 0xff0000ff);
    await handler({ preventDefault: () => undefined });
    expect(engine.hasPendingStroke).toBe(false);
    expect(events).toEqual(["ask discard"]);
    expect(written).toHaveLength(1);
    expect(written[0].frames[0].cels[0][15]).toBe(0xff0000ff);
  });
});
