/**
 * What the root does for imports: the import-assets choice, a PNG opened for
 * the image import dialog, a reference image opened for pixelisation, an
 * animation (atlas bundle, GIF) opened for the import confirmation, and the
 * confirmations that replace the document or add a layer. Like the document
 * flows, they take the root's pieces as plain functions, so they run the same
 * under the root and in tests.
 */
import { useMemo, useRef, useState } from "react";
import { importAnimationFile, importAtlasBundle, openPngImage, type ImportResult } from "../host/commands";
import { openPixelSource, releasePixelSource, type PixelSource } from "../import/pixel-source";
import type { MessageKey } from "../i18n";
import type { Raster } from "../import/raster";
import type { Project } from "../model/document";
import type { EditorEngine } from "../model/engine";
import { clipboardLayerPlacement, placeClipboardImage } from "../canvas/clipboard-image";
import type { Action } from "./action-runner";

/**
 * Where an image for the import dialog came from: an opened PNG, the result
 * of pixelisation, or the system clipboard. An opened PNG becomes a layer
 * only at exactly the canvas's size; the others may be smaller and are
 * placed on a canvas-sized layer.
 */
export type ImageImportKind = "png" | "processed" | "clipboard";

export interface ImageImport {
  kind: ImageImportKind;
  image: Raster;
}

export interface ImportFlowDeps {
  engine: EditorEngine;
  runAction(action: Action): Promise<void>;
  guardUnsaved(action: Action): void;
  edit(change: () => void): void;
  stopPlayback(): void;
  setStatus(key: MessageKey): void;
  /** Forgets the file behind the document and the name the root shows for it. */
  forgetFile(): void;
  fitView(): void;
  showImageImport(request: ImageImport): void;
  showImported(imported: ImportResult): void;
  /** Shows the pixelisation dialog on an opened reference image, or closes it (null). */
  showPixelize(source: PixelSource | null): void;
}

/** The animation formats the host imports: a GIF, or an exchange project. */
export type AnimationFormat = "gif" | "piskel";

export interface ImportFlows {
  importPng(): Promise<void>;
  importAtlas(): Promise<void>;
  importAnimation(format: AnimationFormat): Promise<void>;
  /** Opens a reference image and shows the pixelisation dialog on it. */
  openPixelize(): Promise<void>;
  /** The pixelisation dialog closed: the host may drop the image. */
  closePixelize(source: PixelSource): void;
  /** The pixelised image goes to the image import dialog; the host may drop the reference image. */
  confirmPixelized(source: PixelSource, image: Raster): void;
  /** Whether the image can become a layer of the current document. */
  canLayer(request: ImageImport): boolean;
  /** Where an image smaller than the canvas lands as a layer; none for an opened PNG. */
  layerPlacement(request: ImageImport): { x: number; y: number } | undefined;
  /** The dialog's answer: a new project, or nothing for a layer of the current frame. */
  confirmImage(request: ImageImport, project: Project | undefined): void;
  /** An imported animation replaces the document. */
  confirmImported(imported: ImportResult): void;
}

/** A failed release leaves only an image the host drops with the next one; it is not the user's concern. */
function releaseQuietly(source: PixelSource): void {
  releasePixelSource(source).catch((error: unknown) => console.error(error));
}

export function createImportFlows(deps: ImportFlowDeps): ImportFlows {
  const replaceWithImported = (document: Project, status: MessageKey, fit: boolean) => {
    deps.guardUnsaved(() => {
      deps.forgetFile();
      deps.engine.replace(document);
      deps.engine.markUnsaved();
      if (fit) deps.fitView();
      deps.setStatus(status);
    });
  };

  // A file chosen and read by the host; a result goes to the confirmation.
  const importAnimationWith = (open: () => Promise<ImportResult | null>) => {
    deps.stopPlayback();
    deps.engine.endStroke();
    return deps.runAction(async () => {
      const imported = await open();
      if (imported) deps.showImported(imported);
    });
  };

  const layerPlacement = ({ kind, image }: ImageImport) =>
    kind === "png" ? undefined : clipboardLayerPlacement(deps.engine.document, deps.engine.selection, image);

  return {
    importPng() {
      deps.stopPlayback();
      deps.engine.endStroke();
      return deps.runAction(async () => {
        const image = await openPngImage();
        if (image) deps.showImageImport({ kind: "png", image });
      });
    },

    openPixelize() {
      deps.stopPlayback();
      deps.engine.endStroke();
      return deps.runAction(async () => {
        const source = await openPixelSource();
        if (source) deps.showPixelize(source);
      });
    },

    closePixelize(source) {
      deps.showPixelize(null);
      releaseQuietly(source);
    },

    confirmPixelized(source, image) {
      deps.showPixelize(null);
      releaseQuietly(source);
      deps.showImageImport({ kind: "processed", image });
    },

    importAtlas: () => importAnimationWith(importAtlasBundle),

    importAnimation: (format) => importAnimationWith(() => importAnimationFile(format)),

    canLayer({ kind, image }) {
      const { engine } = deps;
      const { width, height } = engine.document;
      if (!engine.canAddLayer) return false;
      return kind === "png" ? image.width === width && image.height === height : image.width <= width && image.height <= height;
    },

    layerPlacement,

    confirmImage(request, project) {
      if (project) {
        replaceWithImported(project, "importDone", false);
        return;
      }
      deps.edit(() => {
        const { engine } = deps;
        const placement = layerPlacement(request);
        const image = placement ? placeClipboardImage(request.image, engine.document.width, engine.document.height, placement.x, placement.y) : request.image;
        engine.importLayer(image);
        deps.setStatus("importDone");
      });
    },

    confirmImported(imported) {
      replaceWithImported(imported.document, "animationImported", true);
    },
  };
}

export interface ImportFlowState extends ImportFlows {
  assetsOpen: boolean;
  openAssets(): void;
  closeAssets(): void;
  imageImport: ImageImport | null;
  showImageImport(request: ImageImport): void;
  closeImageImport(): void;
  imported: ImportResult | null;
  showImported(imported: ImportResult): void;
  closeImported(): void;
  /** The reference image the pixelisation dialog shows, while it is open. */
  pixelSource: PixelSource | null;
}

/** The flows with the dialogs the root keeps open for them. */
export function useImportFlows(deps: Omit<ImportFlowDeps, "showImageImport" | "showImported" | "showPixelize">): ImportFlowState {
  const [assetsOpen, setAssetsOpen] = useState(false);
  const [imageImport, setImageImport] = useState<ImageImport | null>(null);
  const [imported, setImported] = useState<ImportResult | null>(null);
  const [pixelSource, setPixelSource] = useState<PixelSource | null>(null);
  const depsRef = useRef(deps);
  depsRef.current = deps;

  const flows = useMemo(
    () =>
      createImportFlows({
        get engine() {
          return depsRef.current.engine;
        },
        runAction: (action) => depsRef.current.runAction(action),
        guardUnsaved: (action) => depsRef.current.guardUnsaved(action),
        edit: (change) => depsRef.current.edit(change),
        stopPlayback: () => depsRef.current.stopPlayback(),
        setStatus: (key) => depsRef.current.setStatus(key),
        forgetFile: () => depsRef.current.forgetFile(),
        fitView: () => depsRef.current.fitView(),
        showImageImport: setImageImport,
        showImported: setImported,
        showPixelize: setPixelSource,
      }),
    [],
  );

  return {
    ...flows,
    assetsOpen,
    openAssets: () => {
      depsRef.current.stopPlayback();
      depsRef.current.engine.endStroke();
      setAssetsOpen(true);
    },
    closeAssets: () => setAssetsOpen(false),
    imageImport,
    showImageImport: setImageImport,
    closeImageImport: () => setImageImport(null),
    imported,
    showImported: setImported,
    closeImported: () => setImported(null),
    pixelSource,
  };
}
