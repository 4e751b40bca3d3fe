import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Project } from "../model/document";
import { EditorEngine } from "../model/engine";
import { testProject } from "../model/engine-fixtures";
import { parseProject } from "../model/project-format";
import { DRAFT_DEBOUNCE_MS, DRAFT_RETRY_MS, RecoveryAutosaver, type DraftStatus } from "./recovery-autosaver";
import type { RecoveryStore } from "./recovery-types";

/**
 * A store whose calls are recorded and whose writes finish when the test says
 * so; it lists the drafts written and not removed since.
 */
function scriptedStore(options: { slow?: boolean; failures?: number } = {}) {
  const calls: { op: "write" | "remove"; id: string; snapshot?: Project }[] = [];
  const lookups = { lists: 0, has: 0 };
  const kept = new Set<string>();
  const waiting: (() => void)[] = [];
  let failures = options.failures ?? 0;
  const settle = async () => {
    if (options.slow) await new Promise<void>((resolve) => waiting.push(resolve));
    if (failures > 0) {
      failures--;
      throw "disk full";
    }
  };
  const store: RecoveryStore = {
    async writeDocument(id, snapshot) {
      calls.push({ op: "write", id, snapshot });
      await settle();
      kept.add(id);
    },
    list: async () => {
      lookups.lists++;
      return { records: [...kept].map((id) => ({ id, name: "draft", updatedAt: 0 })), unreadable: 0, truncated: false };
    },
    has: async (id) => {
      lookups.has++;
      return kept.has(id);
    },
    read: async () => null,
    write: async () => undefined,
    async remove(id) {
      calls.push({ op: "remove", id });
      await settle();
      kept.delete(id);
    },
  };
  const writes = () => calls.filter((call) => call.op === "write");
  const finishOne = async () => {
    waiting.shift()?.();
    await vi.advanceTimersByTimeAsync(0);
  };
  /** Something outside the window removes a draft. */
  const vanish = (id: string) => kept.delete(id);
  return { store, calls, lookups, writes, finishOne, vanish };
}

function setup(store: RecoveryStore) {
  const engine = new EditorEngine(testProject(1, 1, 8, 8));
  const statuses: DraftStatus[] = [];
  const saver = new RecoveryAutosaver(engine, store, (status) => statuses.push(status));
  return { engine, saver, statuses };
}

let paintCount = 0;
/** One committed stroke of one pixel, as the canvas makes it. */
function paint(engine: EditorEngine) {
  paintCount++;
  engine.beginStroke();
  engine.setPixel(paintCount % 8, 0, (0x10203000 + paintCount) >>> 0);
  engine.endStroke();
}

const firstCel = (doc: Project) => Array.from(doc.frames[0].cels[0]);

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("RecoveryAutosaver", () => {
  it("uses one lower-case UUID per window and a key of epoch, state and dirtiness", () => {
    const { engine, saver } = setup(scriptedStore().store);
    expect(saver.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(saver.key()).toBe(`${engine.documentEpoch}:${engine.committedStateId}:false`);
    paint(engine);
    expect(saver.key()).toBe(`${engine.documentEpoch}:${engine.committedStateId}:true`);
  });

  it("writes nothing during a stroke held for 10 s and once within 1.5 s of its end", async () => {
    const scripted = scriptedStore();
    const { engine, saver } = setup(scripted.store);
    saver.start();
    await vi.advanceTimersByTimeAsync(DRAFT_DEBOUNCE_MS);
    expect(scripted.calls.map((call) => call.op)).toEqual(["remove"]); // clean at start: no stale draft

    engine.beginStroke();
    for (let step = 0; step < 100; step++) {
      engine.setPixel(step % 8, Math.floor(step / 8) % 8, 0xff0000ff);
      engine.emit();
      await vi.advanceTimersByTimeAsync(100);
    }
    expect(await saver.flush()).toBe(false);
    expect(scripted.writes()).toHaveLength(0);

    engine.endStroke();
    await vi.advanceTimersByTimeAsync(DRAFT_DEBOUNCE_MS);
    expect(scripted.writes()).toHaveLength(1);
    expect(firstCel(scripted.writes()[0].snapshot!)).toEqual(firstCel(engine.document));
    await vi.advanceTimersByTimeAsync(3 * DRAFT_RETRY_MS);
    expect(scripted.writes()).toHaveLength(1);
    saver.stop();
  });

  it("turns five edits during a slow write into exactly one more write, of the latest state", async () => {
    const scripted = scriptedStore({ slow: true });
    const { engine, saver } = setup(scripted.store);
    saver.start();
    await vi.advanceTimersByTimeAsync(DRAFT_DEBOUNCE_MS);
    await scripted.finishOne(); // the start-up removal

    paint(engine);
    await vi.advanceTimersByTimeAsync(DRAFT_DEBOUNCE_MS);
    expect(scripted.writes()).toHaveLength(1);
    for (let edit = 0; edit < 5; edit++) {
      paint(engine);
      await vi.advanceTimersByTimeAsync(DRAFT_DEBOUNCE_MS + 200); // each edit's debounce fires and queues
    }
    await vi.advanceTimersByTimeAsync(2 * DRAFT_RETRY_MS); // periodic flushes find the same state
    expect(scripted.writes()).toHaveLength(1);

    await scripted.finishOne();
    expect(scripted.writes()).toHaveLength(2);
    expect(firstCel(scripted.writes()[1].snapshot!)).toEqual(firstCel(engine.document));
    await scripted.finishOne();
    await vi.advanceTimersByTimeAsync(2 * DRAFT_RETRY_MS);
    expect(scripted.writes()).toHaveLength(2);
    saver.stop();
  });

  it("keeps the snapshot of the moment the job was queued", async () => {
    const scripted = scriptedStore({ slow: true });
    const { engine, saver } = setup(scripted.store);
    paint(engine);
    const done = saver.flush();
    const queued = firstCel(engine.document);
    paint(engine);
    await scripted.finishOne();
    expect(await done).toBe(true);
    expect(firstCel(scripted.writes()[0].snapshot!)).toEqual(queued);
    expect(firstCel(scripted.writes()[0].snapshot!)).not.toEqual(firstCel(engine.document));
  });

  it("shows a failed write and lets the periodic flush retry the same state", async () => {
    const scripted = scriptedStore({ failures: 1 });
    const { engine, saver, statuses } = setup(scripted.store);
    paint(engine);
    saver.start();
    await vi.advanceTimersByTimeAsync(DRAFT_DEBOUNCE_MS);
    expect(statuses).toEqual(["writing", "error"]);
    expect(scripted.writes()).toHaveLength(1);

    await vi.advanceTimersByTimeAsync(DRAFT_RETRY_MS);
    expect(scripted.writes()).toHaveLength(2);
    expect(statuses).toEqual(["writing", "error", "writing", "saved"]);
    saver.stop();
  });

  it.each([
    ["undoing back to the saved state", (engine: EditorEngine) => engine.undo()],
    ["a save", (engine: EditorEngine) => engine.markSaved(engine.committedStateId)],
    ["a new document", (engine: EditorEngine) => engine.replace(testProject())],
  ])("removes the draft after %s", async (_, makeClean) => {
    const scripted = scriptedStore();
    const { engine, saver, statuses } = setup(scripted.store);
    paint(engine);
    saver.start();
    await vi.advanceTimersByTimeAsync(DRAFT_DEBOUNCE_MS);
    expect(statuses.at(-1)).toBe("saved");

    makeClean(engine);
    await vi.advanceTimersByTimeAsync(DRAFT_DEBOUNCE_MS);
    expect(scripted.calls.at(-1)).toEqual({ op: "remove", id: saver.id });
    expect(statuses.at(-1)).toBe("idle");
    saver.stop();
  });

  it("writes the draft again on redo after an undo removed it", async () => {
    const scripted = scriptedStore();
    const { engine, saver } = setup(scripted.store);
    paint(engine);
    await saver.flush();
    engine.undo();
    await saver.flush();
    engine.redo();
    await saver.flush();
    expect(scripted.calls.map((call) => call.op)).toEqual(["write", "remove", "write"]);
  });

  it("writes a draft that vanished again at the next flush, while the changes are unsaved", async () => {
    const scripted = scriptedStore();
    const { engine, saver, statuses } = setup(scripted.store);
    paint(engine);
    saver.start();
    await vi.advanceTimersByTimeAsync(DRAFT_DEBOUNCE_MS);
    expect(scripted.writes()).toHaveLength(1);

    // Each periodic flush only looks the draft up by its id; nothing is listed.
    await vi.advanceTimersByTimeAsync(DRAFT_RETRY_MS);
    expect(scripted.writes()).toHaveLength(1);
    expect(scripted.lookups).toEqual({ lists: 0, has: 1 });

    scripted.vanish(saver.id);
    await vi.advanceTimersByTimeAsync(DRAFT_RETRY_MS);
    expect(scripted.writes()).toHaveLength(2);
    expect(firstCel(scripted.writes()[1].snapshot!)).toEqual(firstCel(engine.document));
    expect(statuses.at(-1)).toBe("saved");
    await vi.advanceTimersByTimeAsync(2 * DRAFT_RETRY_MS);
    expect(scripted.writes()).toHaveLength(2);

    // Clean, the window keeps no draft: nothing to bring back.
    engine.undo();
    await vi.advanceTimersByTimeAsync(DRAFT_DEBOUNCE_MS);
    expect(scripted.calls.at(-1)).toEqual({ op: "remove", id: saver.id });
    await vi.advanceTimersByTimeAsync(2 * DRAFT_RETRY_MS);
    expect(scripted.calls.map((call) => call.op)).toEqual(["write", "write", "remove"]);
    saver.stop();
  });

  const lookup = (answer: boolean | "fails") => async (): Promise<boolean> => {
    if (answer === "fails") throw new Error("busy");
    return answer;
  };
  it.each([
    ["the store still has the draft", lookup(true), 1],
    ["the store no longer has it", lookup(false), 2],
    ["the store cannot tell", lookup("fails"), 1],
  ])("after a write, when %s, writes %i time(s) in all", async (_, has, writes) => {
    const scripted = scriptedStore();
    const store: RecoveryStore = { ...scripted.store, has };
    const { engine, saver } = setup(store);
    paint(engine);
    expect(await saver.flush()).toBe(true);
    expect(await saver.flush()).toBe(true);
    expect(scripted.writes()).toHaveLength(writes);
  });

  it("answers whether the state is current, and never rejects", async () => {
    const failing: RecoveryStore = {
      writeDocument: () => {
        throw "no host";
      },
      list: async () => ({ records: [], unreadable: 0, truncated: false }),
      has: async () => false,
      read: async () => null,
      write: async () => undefined,
      remove: () => Promise.reject(new Error("gone")),
    };
    const { engine, saver } = setup(failing);
    paint(engine);
    await expect(saver.flush()).resolves.toBe(false);
    await expect(saver.clear()).resolves.toBe(false);

    const scripted = scriptedStore();
    const fine = setup(scripted.store);
    paint(fine.engine);
    await expect(fine.saver.flush()).resolves.toBe(true);
    await expect(fine.saver.flush()).resolves.toBe(true); // same state: nothing queued
    expect(scripted.calls).toHaveLength(1);
    await expect(fine.saver.clear()).resolves.toBe(true);
    expect(scripted.calls.at(-1)).toEqual({ op: "remove", id: fine.saver.id });
  });

  it("serialises to text and writes with the name where the store takes no documents", async () => {
    const writes: [string, string, string][] = [];
    const store: RecoveryStore = {
      list: async () => ({ records: [], unreadable: 0, truncated: false }),
      has: async () => true,
      read: async () => null,
      write: async (id, content, name) => void writes.push([id, content, name]),
      remove: async () => undefined,
    };
    const { engine, saver } = setup(store);
    engine.document.name = "walk";
    paint(engine);
    expect(await saver.flush()).toBe(true);
    expect(writes).toHaveLength(1);
    expect(writes[0][0]).toBe(saver.id);
    expect(writes[0][2]).toBe("walk");
    expect(firstCel(parseProject(writes[0][1]))).toEqual(firstCel(engine.document));
  });

  it("reports nothing once stopped and leaves no timer behind", async () => {
    const scripted = scriptedStore({ slow: true });
    const { engine, saver, statuses } = setup(scripted.store);
    saver.start();
    saver.start();
    paint(engine);
    const queued = saver.flush();
    saver.stop();
    expect(vi.getTimerCount()).toBe(0);
    await scripted.finishOne();
    expect(await queued).toBe(true);
    expect(statuses).toEqual(["writing"]);
  });
});
