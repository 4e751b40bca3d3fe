import { IDBFactory } from "fake-indexeddb";
import { afterEach, describe, expect, it } from "vitest";
import { testProject } from "../model/engine-fixtures";
import { serializeProject } from "../model/project-format";
import { RECOVERY_DATABASE, createBrowserRecoveryStore, toRecoveryRecord } from "./recovery-browser-store";

const id = (n: number) => `${n.toString(16).padStart(8, "0")}-0000-4000-8000-${n.toString(16).padStart(12, "0")}`;

function project(name: string): string {
  const doc = testProject();
  doc.name = name;
  return serializeProject(doc);
}

/** A store over a fresh database whose clock the test sets. */
function freshStore() {
  const factory = new IDBFactory();
  const clock = { now: 1_000 };
  const store = createBrowserRecoveryStore(() => factory, () => clock.now);
  return { factory, clock, store };
}

/** Puts raw values past the store's own checks, as another version of the page might have left them. */
async function putRaw(factory: IDBFactory, values: unknown[]): Promise<void> {
  const db = await new Promise<IDBDatabase>((resolve, reject) => {
    const request = factory.open(RECOVERY_DATABASE, 1);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
  const transaction = db.transaction("drafts", "readwrite");
  for (const value of values) transaction.objectStore("drafts").put(value);
  await new Promise((resolve) => (transaction.oncomplete = resolve));
  db.close();
}

describe("browser recovery store", () => {
  it("writes, reads, replaces and removes a draft by id", async () => {
    const { store } = freshStore();
    expect(await store.read(id(1))).toBeNull();
    await store.write(id(1), project("first"), "first");
    await store.write(id(1), project("second"), "second");
    expect(await store.read(id(1))).toBe(project("second"));
    await store.remove(id(1));
    await store.remove(id(1));
    expect(await store.read(id(1))).toBeNull();
    expect(await store.list()).toEqual({ records: [], unreadable: 0, truncated: false });
  });

  it("finds a draft by its id without reading it as a project", async () => {
    const { store, factory } = freshStore();
    expect(await store.has(id(1))).toBe(false);
    await store.write(id(1), project("kept"), "kept");
    expect(await store.has(id(1))).toBe(true);
    // Not a project at all: the lookup answers all the same, since it parses nothing.
    await putRaw(factory, [{ id: id(2), content: "{", name: "", updatedAt: 5 }]);
    expect(await store.has(id(2))).toBe(true);
    await store.remove(id(1));
    expect(await store.has(id(1))).toBe(false);
  });

  it.each([
    [25, 20, true],
    [20, 20, false],
    [3, 3, false],
  ])("lists %i drafts as %i newest records, truncated %s", async (count, shown, truncated) => {
    const { store, clock } = freshStore();
    for (let n = 0; n < count; n++) {
      clock.now = 1_000 + n;
      await store.write(id(n), project(`p${n}`), `p${n}`);
    }
    const list = await store.list();
    expect(list.records.map((record) => record.id)).toEqual(
      Array.from({ length: shown }, (_, i) => id(count - 1 - i)),
    );
    expect(list.records[0]).toEqual({ id: id(count - 1), name: `p${count - 1}`, updatedAt: 1_000 + count - 1 });
    expect(list.unreadable).toBe(0);
    expect(list.truncated).toBe(truncated);
  });

  it("counts drafts that do not read as a project, up to 200 examined", async () => {
    const { store, clock, factory } = freshStore();
    for (let n = 0; n < 19; n++) await store.write(id(n), project("ok"), "ok");
    clock.now = 5_000;
    await store.write(id(100), "{\"format\":\"kadro\"", "broken");
    await putRaw(factory, [
      { id: "not-a-uuid", content: project("x"), name: "x", updatedAt: 4_000 },
      { id: id(101), content: 7, name: "x", updatedAt: 4_001 },
      { id: id(102), content: project("x"), name: "x", updatedAt: 1.5 },
    ]);
    const list = await store.list();
    expect(list.records).toHaveLength(19);
    expect(list.unreadable).toBe(4);
    expect(list.truncated).toBe(false);

    const many = freshStore();
    await many.store.list(); // lays out the database
    await putRaw(
      many.factory,
      Array.from({ length: 210 }, (_, n) => ({ id: id(n), content: "{", name: "", updatedAt: n })),
    );
    expect(await many.store.list()).toEqual({ records: [], unreadable: 200, truncated: true });
  });

  it.each([
    ["a valid draft", { id: id(1), content: project("kept"), updatedAt: 0 }, { id: id(1), name: "kept", updatedAt: 0 }],
    ["upper-case id", { id: id(1).toUpperCase(), content: project("k"), updatedAt: 5 }, { id: id(1).toUpperCase(), name: "k", updatedAt: 5 }],
    ["latest date", { id: id(1), content: project("k"), updatedAt: 8_640_000_000_000_000 }, { id: id(1), name: "k", updatedAt: 8_640_000_000_000_000 }],
    ["past the latest date", { id: id(1), content: project("k"), updatedAt: 8_640_000_000_000_001 }, null],
    ["negative time", { id: id(1), content: project("k"), updatedAt: -1 }, null],
    ["time as text", { id: id(1), content: project("k"), updatedAt: "5" }, null],
    ["id with braces", { id: `{${id(1).slice(1, -1)}}`, content: project("k"), updatedAt: 5 }, null],
    ["content not a project", { id: id(1), content: "[]", updatedAt: 5 }, null],
    ["not an object", "draft", null],
  ])("judges %s", (_, value, expected) => {
    expect(toRecoveryRecord(value)).toEqual(expected);
  });

  it("tries to open the database again after a failed opening", async () => {
    const factory = new IDBFactory();
    let available = false;
    const store = createBrowserRecoveryStore(() => (available ? factory : undefined));
    await expect(store.list()).rejects.toThrow("Recovery storage unavailable");
    available = true;
    await expect(store.list()).resolves.toEqual({ records: [], unreadable: 0, truncated: false });
  });

  describe("when the database fails a listing", () => {
    const unhandled: unknown[] = [];
    const onUnhandled = (reason: unknown) => void unhandled.push(reason);
    afterEach(() => void process.off("unhandledRejection", onUnhandled));

    /** A database whose cursor fails, then aborts its transaction as a real one does. */
    function failingCursorFactory(): IDBFactory {
      const failure = new DOMException("cursor broken", "UnknownError");
      const transaction = {} as { error?: DOMException; onerror?: () => void; onabort?: () => void; objectStore(): unknown };
      const cursor = {} as { error?: DOMException; onerror?: () => void };
      transaction.objectStore = () => ({
        index: () => ({
          openCursor: () => {
            setTimeout(() => {
              cursor.error = failure;
              cursor.onerror?.();
              transaction.error = failure;
              transaction.onerror?.();
              transaction.onabort?.();
            });
            return cursor;
          },
        }),
      });
      const database = { transaction: () => transaction };
      return {
        open: () => {
          const request = {} as { result?: unknown; onsuccess?: () => void };
          setTimeout(() => {
            request.result = database;
            request.onsuccess?.();
          });
          return request;
        },
      } as unknown as IDBFactory;
    }

    it("rejects with the cursor's error and leaves no rejection unhandled", async () => {
      process.on("unhandledRejection", onUnhandled);
      const store = createBrowserRecoveryStore(failingCursorFactory);
      await expect(store.list()).rejects.toThrow("cursor broken");
      await new Promise((resolve) => setTimeout(resolve, 10));
      expect(unhandled).toEqual([]);
    });
  });
});
