import { describe, expect, it } from "vitest";
import { ActionRunner, type Action } from "./action-runner";
import { createCloseRequestHandler } from "./close-request";

function scenario(options: { busy?: boolean; dirty?: boolean; drafts?: boolean }) {
  const events: string[] = [];
  let discard: Action | null = null;
  const runner = new ActionRunner(() => undefined, (key) => events.push(`error ${key}`));
  const handler = createCloseRequestHandler({
    isBusy: () => options.busy ?? false,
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
});
