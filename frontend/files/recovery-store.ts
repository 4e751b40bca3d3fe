/**
 * The page's one recovery store: the desktop host's recovery commands, or the
 * browser's database when the page runs without the host. On the desktop a
 * draft travels as a raw body of project bytes, never as a JSON string, and
 * large documents are serialised in the codec worker.
 */
import { invoke, isDesktop } from "../host/bridge";
import { serializeProjectBytes } from "../model/project-codec";
import { createBrowserRecoveryStore } from "./recovery-browser-store";
import type { RecoveryList, RecoveryStore } from "./recovery-types";

export const RECOVERY_ID_HEADER = "x-kadro-recovery-id";

export function createDesktopRecoveryStore(call: typeof invoke = invoke): RecoveryStore {
  return {
    async writeDocument(id, document) {
      // The autosaver's own snapshot: its pixels move to the worker.
      const body = await serializeProjectBytes(document, { handOver: true });
      await call("write_recovery_bytes", { body, headers: { [RECOVERY_ID_HEADER]: id } });
    },
    list: () => call<RecoveryList>("list_recoveries"),
    // The host lists a draft it wrote, or checked, without reading it again.
    async has(id) {
      const list = await call<RecoveryList>("list_recoveries");
      if (list.records.some((record) => record.id === id)) return true;
      // A listing that stopped before the draft says nothing of it, and
      // reading it would cost up to 64 MiB every few seconds: it counts as
      // kept. No other window's dialog can offer it for deletion either, since
      // their listings stop at the same newest drafts.
      return list.truncated;
    },
    read: (id) => call<string>("read_recovery", { id }),
    async write(id, content) {
      await call("write_recovery", { id, content });
    },
    async remove(id) {
      await call("delete_recovery", { id });
    },
  };
}

export const recoveryStore: RecoveryStore = isDesktop ? createDesktopRecoveryStore() : createBrowserRecoveryStore();
