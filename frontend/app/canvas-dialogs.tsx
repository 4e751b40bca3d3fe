/**
 * The canvas dialogs the root opens (cel operations and batch transform from
 * the selection bar, resize from the canvas toolbar) and what it does when
 * they apply: the engine operation, the status, and a fit after a resize.
 * At most one is open; opening one stops playback and ends the stroke.
 */
import { useState } from "react";
import type { MessageKey } from "../i18n";
import type { EditorEngine } from "../model/engine";
import { BatchTransformDialog } from "../canvas/BatchTransformDialog";
import { CelOperationDialog, type CelOperationKind } from "../canvas/CelOperationDialog";
import { ResizeCanvasDialog } from "../canvas/ResizeCanvasDialog";

export interface CanvasDialogDeps {
  engine: EditorEngine;
  stopPlayback(): void;
  setStatus(key: MessageKey): void;
  fitView(): void;
}

type OpenDialog = { dialog: "cel"; kind: CelOperationKind } | { dialog: "transform" } | { dialog: "resize" };

export interface CanvasDialogs {
  open: boolean;
  openCelOperation(kind: CelOperationKind): void;
  openTransform(): void;
  openResize(): void;
  /** The open dialog, for the root to render. */
  element: React.ReactNode;
}

export function useCanvasDialogs({ engine, stopPlayback, setStatus, fitView }: CanvasDialogDeps): CanvasDialogs {
  const [open, setOpen] = useState<OpenDialog | null>(null);
  const show = (dialog: OpenDialog) => {
    stopPlayback();
    engine.endStroke();
    setOpen(dialog);
  };
  const close = () => setOpen(null);

  let element: React.ReactNode = null;
  if (open?.dialog === "cel") {
    element = (
      <CelOperationDialog
        engine={engine}
        kind={open.kind}
        onClose={close}
        onApply={(operation) => {
          engine.applyCelOperation(operation);
          setStatus("celDone");
          close();
        }}
      />
    );
  } else if (open?.dialog === "transform") {
    element = (
      <BatchTransformDialog
        engine={engine}
        onClose={close}
        onApply={(request) => {
          engine.transformCanvas(request);
          setStatus("transformDone");
          close();
        }}
      />
    );
  } else if (open?.dialog === "resize") {
    element = (
      <ResizeCanvasDialog
        document={engine.document}
        frameIndex={engine.frameIndex}
        selection={engine.selection}
        onClose={close}
        onApply={(request) => {
          // A refused request raises here; the dialog stays open and says so.
          engine.resize(request);
          fitView();
          setStatus("resizeDone");
          close();
        }}
      />
    );
  }

  return {
    open: open !== null,
    openCelOperation: (kind) => show({ dialog: "cel", kind }),
    openTransform: () => show({ dialog: "transform" }),
    openResize: () => show({ dialog: "resize" }),
    element,
  };
}
