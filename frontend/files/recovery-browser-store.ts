/**
 * Recovery drafts without the desktop host: one record per window in the
 * browser's database. Listing reads each stored text back as a project, so
 * that what the dialog offers can be opened, within the same limits as the
 * host (20 records from at most 200 drafts examined).
 */
import { parseProject } from "../model/project-format";
import type { RecoveryList, RecoveryRecord, RecoveryStore } from "./recovery-types";

export const RECOVERY_DATABASE = "kadro-recovery";
const DATABASE_VERSION = 1;
const DRAFTS = "drafts";
const BY_TIME = "updatedAt";

const MAX_RECORDS = 20;
const MAX_EXAMINED = 200;
/** The latest time a JavaScript date can hold. */
const MAX_TIME = 8_640_000_000_000_000;
const UUID_FORM = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

interface StoredDraft {
  id: string;
  content: string;
  name: string;
  updatedAt: number;
}

/** A stored value as a listing record, or null when it is not a readable draft. */
export function toRecoveryRecord(value: unknown): RecoveryRecord | null {
  if (typeof value !== "object" || value === null) return null;
  const { id, content, updatedAt } = value as Partial<StoredDraft>;
  if (typeof id !== "string" || !UUID_FORM.test(id) || typeof content !== "string") return null;
  if (typeof updatedAt !== "number" || !Number.isSafeInteger(updatedAt) || updatedAt < 0 || updatedAt > MAX_TIME) {
    return null;
  }
  try {
    return { id, name: parseProject(content).name, updatedAt };
  } catch {
    return null;
  }
}

function requestResult<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error("Recovery write aborted"));
  });
}

function transactionDone(transaction: IDBTransaction): Promise<void> {
  return new Promise((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    const failed = () => reject(transaction.error ?? new Error("Recovery write aborted"));
    transaction.onerror = failed;
    transaction.onabort = failed;
  });
}

export function createBrowserRecoveryStore(
  factory: () => IDBFactory | undefined = () => globalThis.indexedDB,
  now: () => number = Date.now,
): RecoveryStore {
  let opening: Promise<IDBDatabase> | null = null;

  // Opened once; a failed opening is forgotten so that the next call tries again.
  const database = (): Promise<IDBDatabase> => {
    opening ??= new Promise<IDBDatabase>((resolve, reject) => {
      const indexedDB = factory();
      if (!indexedDB) throw new Error("Recovery storage unavailable");
      const request = indexedDB.open(RECOVERY_DATABASE, DATABASE_VERSION);
      request.onupgradeneeded = () => {
        const drafts = request.result.createObjectStore(DRAFTS, { keyPath: "id" });
        drafts.createIndex(BY_TIME, BY_TIME);
      };
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error ?? new Error("Recovery storage unavailable"));
      request.onblocked = () => reject(new Error("Recovery storage blocked"));
    }).catch((error: unknown) => {
      opening = null;
      throw error;
    });
    return opening;
  };

  const change = async (apply: (drafts: IDBObjectStore) => void): Promise<void> => {
    const transaction = (await database()).transaction(DRAFTS, "readwrite");
    const done = transactionDone(transaction);
    apply(transaction.objectStore(DRAFTS));
    await done;
  };

  return {
    async write(id, content, name) {
      const draft: StoredDraft = { id, content, name, updatedAt: now() };
      await change((drafts) => drafts.put(draft));
    },

    async remove(id) {
      await change((drafts) => drafts.delete(id));
    },

    async has(id) {
      const transaction = (await database()).transaction(DRAFTS, "readonly");
      return (await requestResult(transaction.objectStore(DRAFTS).getKey(id))) !== undefined;
    },

    async read(id) {
      const transaction = (await database()).transaction(DRAFTS, "readonly");
      const value = await requestResult(transaction.objectStore(DRAFTS).get(id));
      const content = (value as Partial<StoredDraft> | undefined)?.content;
      return typeof content === "string" ? content : null;
    },

    async list() {
      const transaction = (await database()).transaction(DRAFTS, "readonly");
      const done = transactionDone(transaction);
      const list: RecoveryList = { records: [], unreadable: 0, truncated: false };
      let examined = 0;
      const walk = new Promise<void>((resolve, reject) => {
        const cursor = transaction.objectStore(DRAFTS).index(BY_TIME).openCursor(null, "prev");
        cursor.onerror = () => reject(cursor.error ?? new Error("Recovery write aborted"));
        cursor.onsuccess = () => {
          const entry = cursor.result;
          if (!entry) return resolve();
          if (list.records.length >= MAX_RECORDS || examined >= MAX_EXAMINED) {
            list.truncated = true;
            return resolve();
          }
          examined++;
          const record = toRecoveryRecord(entry.value);
          if (record) list.records.push(record);
          else list.unreadable++;
          entry.continue();
        };
      });
      // A failed cursor aborts the transaction too: both outcomes are awaited
      // together, so the second failure has a listener instead of going unhandled.
      await Promise.all([walk, done]);
      return list;
    },
  };
}
