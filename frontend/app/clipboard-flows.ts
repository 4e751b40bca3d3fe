/**
 * What the root does with the system clipboard: copy the current frame's
 * image (of the selection, or the whole canvas) to it, and paste an image
 * from it through the image import dialog, as a new project or a layer.
 * Both exist only inside the desktop host and never start while an action
 * runs; like the other flows they take the root's pieces as plain functions.
 */
import { useMemo, useRef, useState } from "react";
import { readClipboardImage, writeClipboardImage } from "../host/commands";
import type { MessageKey } from "../i18n";
import type { EditorEngine } from "../model/engine";
import { extractClipboardImage } from "../canvas/clipboard-image";
import type { Action } from "./action-runner";
import type { ImageImport } from "./import-flows";

export interface ClipboardFlowDeps {
  engine: EditorEngine;
  isDesktop: boolean;
  isBusy(): boolean;
  runAction(action: Action): Promise<void>;
  stopPlayback(): void;
  setStatus(key: MessageKey): void;
  setErrorKey(key: MessageKey): void;
  /** The name a pasted image takes, in the interface language. */
  pastedName(): string;
  showImageImport(request: ImageImport): void;
  closeClipboardDialog(): void;
}

export interface ClipboardFlows {
  copyToSystemClipboard(selectionOnly: boolean): Promise<void>;
  pasteFromSystemClipboard(): Promise<void>;
}

export function createClipboardFlows(deps: ClipboardFlowDeps): ClipboardFlows {
  /** Stops what is running in the editor; false when the flow may not start. */
  const begin = () => {
    if (!deps.isDesktop || deps.isBusy()) return false;
    deps.stopPlayback();
    deps.engine.endStroke();
    deps.closeClipboardDialog();
    return true;
  };

  return {
    copyToSystemClipboard(selectionOnly) {
      if (!begin()) return Promise.resolve();
      const { engine } = deps;
      // Taken now: the image is the frame as the user saw it when asking.
      const image = extractClipboardImage(engine.document, engine.frameIndex, selectionOnly ? engine.selection : null);
      return deps.runAction(async () => {
        await writeClipboardImage(image);
        deps.setStatus("clipboardCopied");
      });
    },

    pasteFromSystemClipboard() {
      if (!begin()) return Promise.resolve();
      return deps.runAction(async () => {
        const image = await readClipboardImage();
        if (image === null) {
          deps.setErrorKey("clipboardEmpty");
          return;
        }
        deps.showImageImport({ kind: "clipboard", image: { ...image, name: deps.pastedName() } });
      });
    },
  };
}

export interface ClipboardFlowState extends ClipboardFlows {
  dialogOpen: boolean;
  openDialog(): void;
  closeDialog(): void;
}

/** The flows with the system clipboard dialog the root shows for them. */
export function useClipboardFlows(deps: Omit<ClipboardFlowDeps, "closeClipboardDialog">): ClipboardFlowState {
  const [dialogOpen, setDialogOpen] = useState(false);
  const depsRef = useRef(deps);
  depsRef.current = deps;
  const flows = useMemo(
    () =>
      createClipboardFlows({
        get engine() {
          return depsRef.current.engine;
        },
        get isDesktop() {
          return depsRef.current.isDesktop;
        },
        isBusy: () => depsRef.current.isBusy(),
        runAction: (action) => depsRef.current.runAction(action),
        stopPlayback: () => depsRef.current.stopPlayback(),
        setStatus: (key) => depsRef.current.setStatus(key),
        setErrorKey: (key) => depsRef.current.setErrorKey(key),
        pastedName: () => depsRef.current.pastedName(),
        showImageImport: (request) => depsRef.current.showImageImport(request),
        closeClipboardDialog: () => setDialogOpen(false),
      }),
    [],
  );
  return {
    ...flows,
    dialogOpen,
    openDialog: () => {
      depsRef.current.stopPlayback();
      depsRef.current.engine.endStroke();
      setDialogOpen(true);
    },
    closeDialog: () => setDialogOpen(false),
  };
}
