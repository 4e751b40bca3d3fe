/**
 * What the root does for a new canvas, an open and a save: the guards, the
 * calls, the save marks and the statuses. The flows get the root's pieces
 * as plain functions, so they run the same under the root and in tests.
 */
import { useCallback, useMemo, useRef, useState } from "react";
import { clearFileSession, getCurrentFileName, isDesktop, openProjectFile, openStartupProject, saveProjectFile } from "../host/commands";
import type { MessageKey } from "../i18n";
import { DEFAULT_CANVAS_SIZE, DEFAULT_PROJECT_NAME, createProject, isCanvasSide, type Project } from "../model/document";
import type { EditorEngine } from "../model/engine";
import type { Action } from "./action-runner";
import type { DraftKeeper } from "./close-request";

/** The longest name the new-canvas form takes. */
export const NEW_CANVAS_NAME_LENGTH = 128;
/** A new canvas opens at the zoom that shows its longer side at about this many screen pixels. */
const NEW_CANVAS_VIEW_SIZE = 384;
const NEW_CANVAS_MAX_ZOOM = 12;

export interface NewCanvasForm {
  name: string;
  /** NaN while the field holds no number. */
  width: number;
  height: number;
  invalid: boolean;
}

export const INITIAL_NEW_CANVAS_FORM: NewCanvasForm = {
  name: "",
  width: DEFAULT_CANVAS_SIZE,
  height: DEFAULT_CANVAS_SIZE,
  invalid: false,
};

export function newCanvasZoom(width: number, height: number): number {
  return Math.min(NEW_CANVAS_MAX_ZOOM, Math.max(1, Math.floor(NEW_CANVAS_VIEW_SIZE / Math.max(width, height))));
}

export interface DocumentFlowDeps {
  engine: EditorEngine;
  runAction(action: Action): Promise<void>;
  guardUnsaved(action: Action): void;
  stopPlayback(): void;
  setStatus(key: MessageKey): void;
  setFileName(name: string): void;
  /** Fits the view to the canvas. */
  fitView(): void;
  /** Shows the document of `epoch` at `zoom` instead of fitting it. */
  presetView(epoch: number, zoom: number): void;
  drafts: DraftKeeper | null;
}

export interface DocumentFlows {
  /** Replaces the document with a new canvas; false (and nothing changed) when the size is invalid. */
  createCanvas(form: NewCanvasForm): boolean;
  openDocument(): void;
  saveDocument(saveAs?: boolean): Promise<void>;
  openStartupDocument(): Promise<void>;
}

/** How long to wait for a frame a hidden page never draws. */
const FRAME_WAIT_MS = 100;

/**
 * Resolves in a task after the page's next frame has been drawn, so that the
 * page's other work, input included, gets its turn in between; without a
 * frame (a hidden window, no display) a little later.
 */
function afterNextFrame(): Promise<void> {
  return new Promise((resolve) => {
    if (typeof requestAnimationFrame !== "function") {
      setTimeout(resolve, 0);
      return;
    }
    const fallback = setTimeout(resolve, FRAME_WAIT_MS);
    requestAnimationFrame(() =>
      setTimeout(() => {
        clearTimeout(fallback);
        resolve();
      }, 0),
    );
  });
}

export function createDocumentFlows(deps: DocumentFlowDeps): DocumentFlows {
  const { engine } = deps;

  /**
   * The workers that blend large composites in the background start while a
   * file is read and parsed: a large document's first picture is otherwise
   * blended on the page, in the task that shows the document, because the
   * workers were not ready in time.
   */
  const warmCompositor = () => engine.backgroundCompositor?.warm();

  /** An opened document takes the engine's place with its file's name, and the view fits it. */
  const showOpened = async (document: Project | null) => {
    if (document === null) return;
    engine.replace(document);
    deps.setFileName(getCurrentFileName());
    deps.fitView();
    deps.setStatus("openDone");
    // The action, and the busy state with it, ends after the new document has
    // been drawn: the controls coming back to life re-render and restyle every
    // card and layer row, which for a large document took as long again.
    await afterNextFrame();
  };

  return {
    createCanvas(form) {
      if (!isCanvasSide(form.width) || !isCanvasSide(form.height)) return false;
      clearFileSession();
      deps.setFileName("");
      engine.replace(createProject(form.width, form.height, form.name.trim() || DEFAULT_PROJECT_NAME));
      deps.presetView(engine.documentEpoch, newCanvasZoom(form.width, form.height));
      deps.setStatus("ready");
      return true;
    },

    openDocument() {
      deps.guardUnsaved(() =>
        deps.runAction(async () => {
          warmCompositor();
          await showOpened(await openProjectFile());
        }),
      );
    },

    saveDocument(saveAs = false) {
      deps.stopPlayback();
      return deps.runAction(async () => {
        // The busy editor is drawn before the document is copied: for a large
        // document each takes long enough that both in one task stopped the page.
        await afterNextFrame();
        const { document, stateId } = engine.captureSave();
        if (!(await saveProjectFile(document, saveAs))) return;
        engine.markSaved(stateId);
        deps.setFileName(getCurrentFileName());
        await deps.drafts?.flush();
        deps.setStatus("saveDone");
      });
    },

    openStartupDocument() {
      if (!isDesktop) return Promise.resolve();
      return deps.runAction(async () => {
        warmCompositor();
        await showOpened(await openStartupProject());
      });
    },
  };
}

export interface DocumentFlowState extends DocumentFlows {
  fileName: string;
  newCanvasOpen: boolean;
  newCanvasForm: NewCanvasForm;
  setNewCanvasForm(form: NewCanvasForm): void;
  startNewDocument(): void;
  submitNewCanvas(): void;
  closeNewCanvas(): void;
  /** Forgets the file behind the document (a restored recovery copy belongs to none). */
  forgetFile(): void;
}

/** The flows with the state the root keeps for them: the file name and the new-canvas form. */
export function useDocumentFlows(deps: Omit<DocumentFlowDeps, "setFileName">): DocumentFlowState {
  const [fileName, setFileName] = useState("");
  const [newCanvasOpen, setNewCanvasOpen] = useState(false);
  const [newCanvasForm, setNewCanvasForm] = useState(INITIAL_NEW_CANVAS_FORM);
  const depsRef = useRef(deps);
  depsRef.current = deps;
  const formRef = useRef(newCanvasForm);
  formRef.current = newCanvasForm;

  const flows = useMemo(
    () =>
      createDocumentFlows({
        get engine() {
          return depsRef.current.engine;
        },
        runAction: (action) => depsRef.current.runAction(action),
        guardUnsaved: (action) => depsRef.current.guardUnsaved(action),
        stopPlayback: () => depsRef.current.stopPlayback(),
        setStatus: (key) => depsRef.current.setStatus(key),
        fitView: () => depsRef.current.fitView(),
        presetView: (epoch, zoom) => depsRef.current.presetView(epoch, zoom),
        get drafts() {
          return depsRef.current.drafts;
        },
        setFileName,
      }),
    [],
  );

  const startNewDocument = useCallback(() => {
    depsRef.current.guardUnsaved(() => {
      // Width and height keep what was typed last time; the name starts empty.
      setNewCanvasForm((form) => ({ ...form, name: "", invalid: false }));
      setNewCanvasOpen(true);
    });
  }, []);

  const submitNewCanvas = useCallback(() => {
    if (flows.createCanvas(formRef.current)) setNewCanvasOpen(false);
    else setNewCanvasForm((form) => ({ ...form, invalid: true }));
  }, [flows]);

  return {
    ...flows,
    fileName,
    newCanvasOpen,
    newCanvasForm,
    setNewCanvasForm,
    startNewDocument,
    submitNewCanvas,
    closeNewCanvas: () => setNewCanvasOpen(false),
    forgetFile: () => {
      clearFileSession();
      setFileName("");
    },
  };
}
