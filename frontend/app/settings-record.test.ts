// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { SettingsRecord, loadSettings, type SettingsConcern, type StorageLike } from "../settings/settings-record";
import { DEFAULT_WORKSPACE, WORKSPACE_CONCERN, type WorkspaceLayout } from "./workspace/layout";

class MemoryStorage implements StorageLike {
  readonly items = new Map<string, string>();
  failReads = false;
  failWrites = false;
  getItem(key: string) {
    if (this.failReads) throw new DOMException("denied", "SecurityError");
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    if (this.failWrites) throw new DOMException("full", "QuotaExceededError");
    this.items.set(key, value);
  }
}

const KEY = WORKSPACE_CONCERN.storageKey;
const layout = (changes: Partial<WorkspaceLayout> = {}): WorkspaceLayout => ({ ...DEFAULT_WORKSPACE, ...changes });
const text = (payload: unknown, version: unknown = 1) => JSON.stringify({ version, layout: payload });

function storageWith(stored?: string) {
  const storage = new MemoryStorage();
  if (stored !== undefined) storage.items.set(KEY, stored);
  return storage;
}

describe("loading a record", () => {
  it.each([
    ["version 2", text(layout(), 2)],
    ["version as text", text(layout(), "1")],
    ["a fifth member", text({ ...layout(), extra: 1 })],
    ["a missing member", text({ timelineHeight: 216, inspectorVisible: true, timelineVisible: true })],
    ["a width out of range", text(layout({ inspectorWidth: 219 }))],
    ["a fractional height", text(layout({ timelineHeight: 200.5 }))],
    ["an array payload", JSON.stringify({ version: 1, layout: [] })],
    ["broken JSON", "{"],
    ["a text over the limit", text(layout()) + " ".repeat(2048)],
  ])("refuses %s whole: defaults, the load warning, raw kept", (_, stored) => {
    const state = loadSettings(WORKSPACE_CONCERN, storageWith(stored));
    expect(state).toEqual({ value: layout(), raw: stored, warning: "workspaceLoadFailed" });
  });

  it("reads a valid record member by member", () => {
    const stored = text({ timelineVisible: false, inspectorVisible: true, timelineHeight: 300, inspectorWidth: 400 });
    expect(loadSettings(WORKSPACE_CONCERN, storageWith(stored))).toEqual({
      value: layout({ inspectorWidth: 400, timelineHeight: 300, timelineVisible: false }),
      raw: stored,
      warning: "",
    });
  });

  it("gives plain defaults when nothing is stored", () => {
    expect(loadSettings(WORKSPACE_CONCERN, storageWith())).toEqual({ value: layout(), raw: null, warning: "" });
  });

  it("treats unreadable storage as a failed record", () => {
    const storage = storageWith(text(layout()));
    storage.failReads = true;
    expect(loadSettings(WORKSPACE_CONCERN, storage)).toEqual({ value: layout(), raw: null, warning: "workspaceLoadFailed" });
    expect(loadSettings(WORKSPACE_CONCERN, null).warning).toBe("workspaceLoadFailed");
  });
});

describe("saving a record", () => {
  it("writes the version first and the payload second, without spaces", () => {
    const storage = storageWith();
    const record = new SettingsRecord(WORKSPACE_CONCERN, storage);
    expect(record.save(layout({ inspectorWidth: 300 }), null)).toBeNull();
    const written = '{"version":1,"layout":{"inspectorWidth":300,"timelineHeight":216,"inspectorVisible":true,"timelineVisible":true}}';
    expect(storage.items.get(KEY)).toBe(written);
    expect(record.state).toEqual({ value: layout({ inspectorWidth: 300 }), raw: written, warning: "" });
  });

  it("refuses when another window stored since the dialog opened, and shows that window's value", () => {
    const storage = storageWith();
    const windowA = new SettingsRecord(WORKSPACE_CONCERN, storage);
    const windowB = new SettingsRecord(WORKSPACE_CONCERN, storage);
    const rawAtOpen = windowA.state.raw;
    expect(windowB.save(layout({ timelineHeight: 300 }), windowB.state.raw)).toBeNull();
    const writtenByB = storage.items.get(KEY);

    expect(windowA.save(layout({ timelineHeight: 150 }), rawAtOpen)).toBe("workspaceStorageConflict");
    expect(storage.items.get(KEY)).toBe(writtenByB);
    expect(windowA.state).toEqual({ value: layout({ timelineHeight: 300 }), raw: writtenByB, warning: "workspaceStorageConflict" });
  });

  it.each([
    ["an invalid value", (s: MemoryStorage) => s, layout({ timelineHeight: 9999 })],
    ["storage refusing the write", (s: MemoryStorage) => ((s.failWrites = true), s), layout({ timelineHeight: 200 })],
  ])("answers the save-failed key for %s and writes nothing", (_, prepare, value) => {
    const stored = text(layout({ timelineHeight: 180 }));
    const storage = prepare(storageWith(stored));
    const record = new SettingsRecord(WORKSPACE_CONCERN, storage);
    expect(record.save(value, stored)).toBe("workspaceSaveFailed");
    expect(storage.items.get(KEY)).toBe(stored);
    expect(record.state).toEqual({ value: layout({ timelineHeight: 180 }), raw: stored, warning: "workspaceSaveFailed" });
  });

  it("saves over a failed record, whose text is still what storage holds", () => {
    const broken = text(layout(), 2);
    const storage = storageWith(broken);
    const record = new SettingsRecord(WORKSPACE_CONCERN, storage);
    expect(record.state.warning).toBe("workspaceLoadFailed");
    expect(record.save(layout({ inspectorVisible: false }), record.state.raw)).toBeNull();
    expect(record.state.warning).toBe("");
    expect(record.state.value.inspectorVisible).toBe(false);
  });

  describe("with the quiet refusal style", () => {
    const quiet: SettingsConcern<WorkspaceLayout> = { ...WORKSPACE_CONCERN, refusalStyle: "quiet" };

    it("carries only its own load warning after a conflict", () => {
      const storage = storageWith();
      const record = new SettingsRecord(quiet, storage);
      storage.items.set(KEY, text(layout({ timelineHeight: 250 })));
      expect(record.save(layout(), null)).toBe("workspaceStorageConflict");
      expect(record.state.warning).toBe("");
      expect(record.state.value.timelineHeight).toBe(250);
    });

    it("stays unchanged after a failed save", () => {
      const record = new SettingsRecord(quiet, storageWith());
      const before = record.state;
      expect(record.save(layout({ timelineHeight: 1 }), null)).toBe("workspaceSaveFailed");
      expect(record.state).toBe(before);
    });
  });
});

describe("following other windows", () => {
  const storageEvent = (key: string | null) => new StorageEvent("storage", { key });

  it.each([
    ["its own key", KEY, 300],
    ["a cleared storage", null, DEFAULT_WORKSPACE.timelineHeight],
  ])("reloads on a storage event for %s", (_, eventKey, expectedHeight) => {
    const storage = storageWith(text(layout({ timelineHeight: 200 })));
    const record = new SettingsRecord(WORKSPACE_CONCERN, storage);
    const stop = record.follow(window);
    if (eventKey === null) storage.items.clear();
    else storage.items.set(KEY, text(layout({ timelineHeight: 300 })));
    window.dispatchEvent(storageEvent(eventKey));
    expect(record.state.value.timelineHeight).toBe(expectedHeight);
    expect(record.state.warning).toBe("");
    stop();
  });

  it("ignores other keys and stops following when asked", () => {
    const storage = storageWith();
    const record = new SettingsRecord(WORKSPACE_CONCERN, storage);
    const stop = record.follow(window);
    storage.items.set(KEY, text(layout({ timelineHeight: 300 })));
    window.dispatchEvent(storageEvent("kadro.appearance.v1"));
    expect(record.state.value.timelineHeight).toBe(216);
    stop();
    window.dispatchEvent(storageEvent(KEY));
    expect(record.state.value.timelineHeight).toBe(216);
  });
});
