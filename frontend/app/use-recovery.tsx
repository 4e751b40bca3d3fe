/**
 * The root's share of crash recovery: this window's autosaver, the list of
 * drafts other windows left behind, the notice and dialog that offer them,
 * and the restore and delete actions. Without a store (tests of the root,
 * say) there is no autosaver and nothing is shown.
 */
import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import type { Action } from "./action-runner";
import type { MessageKey } from "../i18n";
import type { EditorEngine } from "../model/engine";
import { parseProjectText } from "../model/project-codec";
import { RecoveryAutosaver, type DraftStatus } from "../files/recovery-autosaver";
import type { RecoveryList, RecoveryStore } from "../files/recovery-types";
import { RecoveryDialog } from "../files/RecoveryDialog";
import { RecoveryNotice } from "../files/RecoveryNotice";

export interface RecoveryDeps {
  engine: EditorEngine;
  store: RecoveryStore | null;
  busy: boolean;
  runAction(action: Action): Promise<void>;
  guardUnsaved(action: Action): void;
  setStatus(key: MessageKey): void;
  /** Forgets the file behind the document, on the page and in what it shows. */
  forgetFile(): void;
}

export interface RecoveryState {
  autosaver: RecoveryAutosaver | null;
  draftStatus: DraftStatus;
  /** The status-bar text of the draft's state ("" when there is nothing to say). */
  draftText: string;
  dialogOpen: boolean;
  notice: ReactNode;
  dialog: ReactNode;
}

const EMPTY_LIST: RecoveryList = { records: [], unreadable: 0, truncated: false };

export function useRecovery(deps: RecoveryDeps): RecoveryState {
  const { t } = useTranslation();
  const depsRef = useRef(deps);
  depsRef.current = deps;
  const { engine, store, busy } = deps;
  const [draftStatus, setDraftStatus] = useState<DraftStatus>("idle");
  const [autosaver] = useState(() => (store ? new RecoveryAutosaver(engine, store, setDraftStatus) : null));
  const [list, setList] = useState<RecoveryList>(EMPTY_LIST);
  const [listFailed, setListFailed] = useState(false);
  const [dialogOpen, setDialogOpen] = useState(false);

  const refresh = useCallback(async () => {
    if (!store || !autosaver) return;
    try {
      const answer = await store.list();
      setList({
        records: answer.records.filter((record) => record.id !== autosaver.id),
        unreadable: answer.unreadable,
        truncated: answer.truncated,
      });
      setListFailed(false);
    } catch (error) {
      console.error(error);
      setListFailed(true);
    }
  }, [store, autosaver]);

  useEffect(() => {
    if (!autosaver) return;
    autosaver.start();
    void refresh();
    return () => autosaver.stop();
  }, [autosaver, refresh]);

  const restore = (id: string) => {
    setDialogOpen(false);
    const { guardUnsaved, runAction } = depsRef.current;
    guardUnsaved(() =>
      runAction(async () => {
        const text = await store!.read(id);
        if (text === null) throw new Error("Recovery not found");
        // Parsed like an opened file: large drafts in the codec worker, off the page's thread.
        const document = await parseProjectText(text);
        depsRef.current.forgetFile();
        engine.replace(document);
        engine.markUnsaved();
        await autosaver!.flush();
        depsRef.current.setStatus("restored");
      }),
    );
  };

  const remove = (id: string) => {
    void depsRef.current.runAction(async () => {
      await store!.remove(id);
      await refresh();
    });
  };

  const retry = () => {
    void autosaver?.flush();
    void refresh();
  };

  const notice = autosaver && (
    <RecoveryNotice
      recordCount={list.records.length}
      unreadable={list.unreadable}
      truncated={list.truncated}
      failed={draftStatus === "error" || listFailed}
      busy={busy}
      onView={() => setDialogOpen(true)}
      onRetry={retry}
    />
  );
  const dialog = autosaver && dialogOpen && (
    <RecoveryDialog
      records={list.records}
      unreadable={list.unreadable}
      truncated={list.truncated}
      busy={busy}
      onRestore={restore}
      onRemove={remove}
      onClose={() => setDialogOpen(false)}
    />
  );
  const draftText = draftStatus === "writing" ? t("draftWriting") : draftStatus === "saved" ? t("draftSaved") : "";

  return { autosaver, draftStatus, draftText, dialogOpen: autosaver !== null && dialogOpen, notice, dialog };
}
