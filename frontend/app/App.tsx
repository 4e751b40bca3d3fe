/**
 * The editor's root: it lays out the window, holds the settings objects, runs
 * every action that may fail or wait through one runner, shows the status
 * line and the window title, drives playback and intercepts the window's
 * close request. It owns no document: that lives in the engine it is given.
 *
 * Regions whose panels are built elsewhere (tool rail tools, canvas, frames,
 * layers, palettes) are laid out here for them to fill.
 */
import { ChevronLeft, ChevronUp, ClipboardCopy, Download, FilePlus2, FolderOpen, Import, Keyboard, Languages, LayoutPanelLeft, Palette, Pause, PictureInPicture2, Play, Redo2, Save, SaveAll, Undo2 } from "lucide-react";
import { Suspense, lazy, useEffect, useLayoutEffect, useRef, useState, type ComponentType, type CSSProperties, type ReactElement } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { useTranslation } from "react-i18next";
import { isDesktop, loadWindowInterface } from "../host/bridge";
import { currentLanguage, toggleLanguage } from "../i18n";
import type { EditorEngine } from "../model/engine";
import type { AppearanceSettings } from "../styles/appearance";
import { useAppearance } from "../styles/use-appearance";
import { createCloseRequestHandler, type DraftKeeper } from "./close-request";
import { useDocumentFlows } from "./document-flows";
import { useCanvasDialogs } from "./canvas-dialogs";
import { useClipboardFlows } from "./clipboard-flows";
import { SystemClipboardDialog } from "./SystemClipboardDialog";
import type { RecoveryStore } from "../files/recovery-types";
import { useRecovery } from "./use-recovery";
import { NewCanvasDialog } from "./NewCanvasDialog";
import { useToolStore } from "../canvas/tool-store";
import { zoomPercent } from "../canvas/viewport";
import { APP_VERSION } from "./version";
import { withShortcutLabel } from "../keys/shortcut-labels";
import { paletteKeysAtDefaults } from "../keys/shortcuts";
import { useShortcuts } from "./use-shortcuts";
import { useKeyboardDispatcher } from "./keyboard-dispatcher";
import { ShortcutDialog } from "./ShortcutDialog";
import { previewDisplayName, windowTitle } from "./title";
import { useEngineFacts } from "../ui/use-engine";
import { useRootActions } from "./use-root-actions";
import { usePalettes } from "./use-palettes";
import { ModalFrame, PrerenderedDialog } from "../ui/ModalFrame";
import { ToolbarButton } from "../ui/ToolbarButton";
import { useFocusRestore } from "../ui/focus-restore";
import { PanelSplitter } from "./workspace/PanelSplitter";
import { useExportFlow } from "./export-flow";
import { ExportDialog } from "../export/ExportDialog";
import { WorkspaceDialog } from "./workspace/WorkspaceDialog";
import { DEFAULT_TIMELINE_HEIGHT, autoInspectorWidth } from "./workspace/layout";
import { useWorkspace } from "./workspace/use-workspace";
import { CanvasArea, CanvasToolbar } from "../canvas/CanvasWorkspace";
import { OnionSettingsDialog } from "../canvas/OnionSettingsDialog";
import { useOnionSettings } from "../canvas/onion-settings";
import { ToolButtons } from "../canvas/ToolRail";
import { PixelCanvas } from "../canvas/PixelCanvas";
import { AnimationTagDialog } from "../panels/AnimationTagDialog";
import { ColorPair } from "../panels/ColorPair";
import { FramesPanel } from "../panels/FramesPanel";
import { LayersPanel } from "../panels/LayersPanel";
import { PlaybackTimer, ShownFrame, effectiveTagId } from "../panels/playback";
import { ImportAssetsDialog } from "./ImportAssetsDialog";
import { PixelizeDialog } from "../import/PixelizeDialog";
import { useImportFlows } from "./import-flows";
import { ImportConfirmDialog } from "../import/ImportConfirmDialog";
import { previewFrameFields } from "./preview-source";
import { usePreviewWindow } from "./use-preview-window";

/**
 * A dialog kept out of the start-up bundle. `preload` fetches it once the
 * editor has shown its first frame; from then on `Component` is the loaded
 * component itself. A lazy component suspends on its first render even when
 * its module is already loaded, and React holds a suspended fallback for
 * hundreds of milliseconds: the first opening waited that long.
 */
function deferredDialog<P extends object>(load: () => Promise<{ default: ComponentType<P> }>) {
  let loaded: ComponentType<P> | null = null;
  const Lazy = lazy(load);
  return {
    preload: () =>
      load().then(
        (module) => {
          loaded = module.default;
        },
        () => undefined,
      ),
    Component: (props: P) => {
      // Kept for the dialog's life: a change of component would remount it and lose its edits.
      const [Shown] = useState<ComponentType<P>>(() => loaded ?? Lazy);
      return <Shown {...props} />;
    },
  };
}

const appearanceDialog = deferredDialog(() => import("../styles/AppearanceDialog"));
const importDialog = deferredDialog(() => import("../import/ImportDialog"));
const AppearanceDialog = appearanceDialog.Component;
const ImportDialog = importDialog.Component;

/**
 * Lays `dialog` out once, unseen, and takes it away again within the same
 * task, so nothing else ever sees it. Its first real opening then finds the
 * fonts it uses resolved, its styles matched and its code compiled: each font
 * size or weight the page has not shown yet costs WebKit a lookup of every
 * family in the font stack (about 10 ms here, where four of the five are
 * missing), and code runs slowly the first time.
 */
function prerenderDialog(dialog: ReactElement): void {
  const host = document.createElement("div");
  host.inert = true;
  host.setAttribute("aria-hidden", "true");
  host.style.cssText = "position:fixed;top:0;left:0;width:0;height:0;overflow:hidden;visibility:hidden;pointer-events:none";
  document.body.append(host);
  const root = createRoot(host);
  try {
    flushSync(() => root.render(<PrerenderedDialog value>{dialog}</PrerenderedDialog>));
    // Reading a size lays the page out, the dialog's text included.
    host.firstElementChild?.getBoundingClientRect();
  } finally {
    root.unmount();
    host.remove();
  }
}

/**
 * After the editor's first frame: loads the deferred dialogs, then prerenders
 * the dialogs `prerendered` builds (each when its turn comes, with the
 * settings of the moment), one a task so that no task holds the page long.
 */
function usePreloadedDialogs(prerendered: Array<() => ReactElement>): void {
  const prerenderedRef = useRef(prerendered);
  prerenderedRef.current = prerendered;
  useEffect(() => {
    if (typeof requestAnimationFrame !== "function") return;
    let stopped = false;
    const timers: number[] = [];
    const inTask = (run: () => void) => {
      timers.push(window.setTimeout(() => stopped || run(), 0));
    };
    const frame = requestAnimationFrame(() =>
      inTask(() => {
        void importDialog.preload();
        void appearanceDialog.preload().then(() => {
          for (let index = 0; index < prerenderedRef.current.length; index++) inTask(() => prerenderDialog(prerenderedRef.current[index]()));
        });
      }),
    );
    return () => {
      stopped = true;
      cancelAnimationFrame(frame);
      timers.forEach((timer) => window.clearTimeout(timer));
    };
  }, []);
}

/** The frame preview in the timeline never gets smaller or larger than these. */
const FRAME_PREVIEW_MIN = 32;
const FRAME_PREVIEW_MAX = 160;
/** Room the timeline's own controls take above the frame previews. */
const TIMELINE_CHROME_HEIGHT = 164;

export interface AppProps {
  engine: EditorEngine;
  /** This window's recovery copy, once recovery drafts are kept. */
  drafts?: DraftKeeper | null;
  /** Where this window keeps its recovery draft; without one no drafts are kept or offered. */
  recoveryStore?: RecoveryStore | null;
}

type SplitterPreview = { inspector: number | null; timeline: number | null };

/** The navigator's zoom: a zoom (a fit, a wheel turn) re-renders this line alone, not the editor. */
function ZoomReadout() {
  const zoom = useToolStore((store) => store.zoom);
  return <dd>{zoomPercent(zoom)}</dd>;
}

/**
 * What the root itself shows of the engine. A stroke notifies on every pointer
 * move; the root re-renders only when one of these changes, and the panels and
 * the canvas follow the engine through their own subscriptions.
 */
function rootFacts(engine: EditorEngine) {
  const document = engine.document;
  return {
    document,
    epoch: engine.documentEpoch,
    name: document.name,
    width: document.width,
    height: document.height,
    tagIds: (document.tags ?? []).map((tag) => tag.id).join("\n"),
    dirty: engine.dirty,
    canUndo: engine.canUndo,
    canRedo: engine.canRedo,
    editable: engine.editable,
    locked: engine.layer.locked,
  };
}

export function App({ engine, drafts: draftsGiven = null, recoveryStore = null }: AppProps) {
  const { t } = useTranslation();
  const facts = useEngineFacts(engine, rootFacts);
  const document = facts.document;

  const actions = useRootActions(engine);
  const { busy, status, errorKey, setErrorKey, pendingDiscard, runner, edit, stopPlayback, playing, playSteps, togglePlayback } = actions;
  const recovery = useRecovery({
    engine,
    store: recoveryStore,
    busy,
    runAction: actions.runAction,
    guardUnsaved: actions.guardUnsaved,
    setStatus: actions.setStatus,
    forgetFile: () => flows.forgetFile(),
  });
  const drafts = draftsGiven ?? recovery.autosaver;
  const flows = useDocumentFlows({
    engine,
    runAction: actions.runAction,
    guardUnsaved: actions.guardUnsaved,
    stopPlayback,
    setStatus: actions.setStatus,
    fitView: () => useToolStore.getState().requestFit(),
    presetView: (epoch, zoom) => useToolStore.getState().presetView(epoch, zoom),
    drafts,
  });
  const { fileName } = flows;
  const imports = useImportFlows({
    engine,
    runAction: actions.runAction,
    guardUnsaved: actions.guardUnsaved,
    edit,
    stopPlayback,
    setStatus: actions.setStatus,
    forgetFile: () => flows.forgetFile(),
    fitView: () => useToolStore.getState().requestFit(),
  });
  const importDialogOpen = imports.assetsOpen || imports.imageImport !== null || imports.imported !== null || imports.pixelSource !== null;
  const clipboard = useClipboardFlows({
    engine,
    isDesktop,
    isBusy: () => runner.busy,
    runAction: actions.runAction,
    stopPlayback,
    setStatus: actions.setStatus,
    setErrorKey,
    pastedName: () => t("clipboardImage"),
    showImageImport: imports.showImageImport,
  });

  // Playback follows the active tag; a tag deleted meanwhile falls back to all frames.
  const [activeTag, setActiveTag] = useState("");
  const effectiveTag = effectiveTagId(document, activeTag);
  const playback = { engine, steps: playSteps, playing, activeTag };
  const [tagDialogOpen, setTagDialogOpen] = useState(false);
  const canvasDialogs = useCanvasDialogs({
    engine,
    stopPlayback,
    setStatus: actions.setStatus,
    fitView: () => useToolStore.getState().requestFit(),
  });

  // Export: the dialog answers, the flow writes.
  const exports = useExportFlow({
    engine,
    runAction: actions.runAction,
    stopPlayback,
    setStatus: actions.setStatus,
    saveAs: () => flows.saveDocument(true),
  });

  // Dialogs of the frame.
  const [appearanceOpen, setAppearanceOpen] = useState(false);
  const [workspaceOpen, setWorkspaceOpen] = useState(false);
  const [onionOpen, setOnionOpen] = useState(false);
  const [shortcutsOpen, setShortcutsOpen] = useState(false);
  const [appearancePreview, setAppearancePreview] = useState<AppearanceSettings | null>(null);
  const shortcutSettings = useShortcuts();
  /** The user's chords: every label, tooltip and hint below shows them, and the dispatcher answers them. */
  const shortcuts = shortcutSettings.bindings;
  const palettes = usePalettes({
    engine,
    busy,
    isBusy: () => runner.busy,
    runAction: actions.runAction,
    edit,
    stopPlayback,
    setStatus: actions.setStatus,
    swapLabel: withShortcutLabel(t("swapColors"), shortcuts.swapColors),
    resetLabel: withShortcutLabel(t("resetColors"), shortcuts.resetColors),
    paletteKeys: paletteKeysAtDefaults(shortcuts),
  });
  const anyDialogOpen =
    appearanceOpen ||
    workspaceOpen ||
    shortcutsOpen ||
    onionOpen ||
    tagDialogOpen ||
    canvasDialogs.open ||
    clipboard.dialogOpen ||
    exports.exportOpen ||
    flows.newCanvasOpen ||
    recovery.dialogOpen ||
    palettes.dialogOpen ||
    errorKey !== null ||
    pendingDiscard !== null ||
    importDialogOpen;
  const onion = useOnionSettings();

  const appearance = useAppearance(appearancePreview);
  // The two dialogs whose first opening waited for fonts and code the editor had not used yet.
  usePreloadedDialogs([
    () => (
      <AppearanceDialog
        settings={appearance.settings}
        raw={appearance.raw}
        warning={appearance.warning}
        onPreview={() => undefined}
        onSave={() => null}
        onClose={() => undefined}
      />
    ),
    () => <ShortcutDialog bindings={shortcuts} raw={shortcutSettings.raw} warning={shortcutSettings.warning} onSave={() => null} onClose={() => undefined} />,
  ]);
  const workspace = useWorkspace();
  const [splitterPreview, setSplitterPreview] = useState<SplitterPreview>({ inspector: null, timeline: null });
  useFocusRestore(anyDialogOpen, busy);

  useKeyboardDispatcher({
    bindings: shortcuts,
    playing,
    busy: runner.busy,
    dialogOpen: anyDialogOpen,
    engine,
    tools: useToolStore.getState,
    paletteColors: palettes.colors,
    edit,
    togglePlayback,
    startNewDocument: flows.startNewDocument,
    openDocument: flows.openDocument,
    saveDocument: (saveAs) => void flows.saveDocument(saveAs),
    copyToSystemClipboard: (selectionOnly) => void clipboard.copyToSystemClipboard(selectionOnly),
    pasteFromSystemClipboard: () => void clipboard.pasteFromSystemClipboard(),
  });

  /** Settings and dialog buttons stop playback and end the stroke before opening. */
  const openDialog = (open: () => void) => {
    stopPlayback();
    engine.endStroke();
    open();
  };

  // The project named on the command line opens once per root, even when mount effects run twice.
  const startupRequested = useRef(false);
  useEffect(() => {
    if (startupRequested.current) return;
    startupRequested.current = true;
    void flows.openStartupDocument();
  }, [flows]);

  // Title.
  const displayName = previewDisplayName(fileName, document.name, t("untitled"));
  const dirty = facts.dirty;
  const title = windowTitle(displayName, dirty);
  useLayoutEffect(() => {
    globalThis.document.title = title;
    if (isDesktop) {
      loadWindowInterface()
        .then(({ getCurrentWindow }) => getCurrentWindow().setTitle(title))
        .catch((error) => console.error(error));
    }
  }, [title]);

  // The detached preview: the shown frame goes out over its channel; its play/pause requests come back.
  const preview = usePreviewWindow(
    () =>
      previewFrameFields({
        engine,
        steps: playSteps,
        playing,
        activeTag,
        displayName,
        canControl: !runner.busy && !anyDialogOpen,
        language: currentLanguage(),
        appearance: appearancePreview ?? appearance.settings,
      }),
    () => {
      if (!runner.busy && !anyDialogOpen) togglePlayback();
    },
    [engine.subscribe, engine.subscribeComposites, playSteps.subscribe],
  );
  const openDetachedPreview = () => {
    engine.endStroke();
    preview.open().catch((error) => {
      console.error(error);
      setErrorKey("previewOpenFailed");
    });
  };

  // Close request (desktop) and the browser's leave-page question.
  useEffect(() => {
    if (!isDesktop) return;
    let unlisten: (() => void) | undefined;
    let disposed = false;
    loadWindowInterface()
      .then(({ getCurrentWindow }) => {
        const handler = createCloseRequestHandler({
          isBusy: () => runner.busy,
          endStroke: () => engine.endStroke(),
          isDirty: () => engine.dirty,
          stopPlayback,
          drafts,
          askDiscard: actions.askDiscard,
          runAction: (action) => runner.run(action),
          destroyWindow: () => getCurrentWindow().destroy(),
        });
        return getCurrentWindow().onCloseRequested(handler);
      })
      .then((stop) => {
        if (disposed) stop();
        else unlisten = stop;
      })
      .catch((error) => {
        console.error(error);
        setErrorKey("errorBody");
      });
    return () => {
      disposed = true;
      unlisten?.();
    };
  }, [engine, runner, stopPlayback, drafts]);

  useEffect(() => {
    const onBeforeUnload = (event: BeforeUnloadEvent) => {
      if (!engine.dirty) return;
      event.preventDefault();
      event.returnValue = "";
      return "";
    };
    window.addEventListener("beforeunload", onBeforeUnload);
    return () => window.removeEventListener("beforeunload", onBeforeUnload);
  }, [engine]);

  // Workspace sizes: a splitter's preview wins while it is dragged.
  const { layout, sizes } = workspace;
  const inspectorWidth = splitterPreview.inspector ?? sizes.inspectorWidth;
  const timelineHeight = splitterPreview.timeline ?? sizes.timelineHeight;
  const framePreviewSize = Math.max(FRAME_PREVIEW_MIN, Math.min(FRAME_PREVIEW_MAX, timelineHeight - TIMELINE_CHROME_HEIGHT));
  const workspaceStyle = {
    "--inspector-width": `${inspectorWidth}px`,
    "--timeline-height": `${timelineHeight}px`,
    "--frame-preview-size": `${framePreviewSize}px`,
  } as CSSProperties;
  const saveLayout = (patch: Partial<typeof layout>) => workspace.save({ ...layout, ...patch });
  const panelsLocked = busy || anyDialogOpen;

  const english = currentLanguage() === "en";
  const footnote: string = playing
    ? t("playing")
    : facts.editable
      ? t("navigationHint", { fit: shortcuts.fitCanvas })
      : t(facts.locked ? "lockedHint" : "hiddenHint");
  const statusText = busy ? t("working") : dirty ? t("unsaved") : t(status);

  return (
    <div className="app-shell">
      <header className="app-header">
        <div className="brand">
          <span className="brand-mark" aria-hidden="true">
            <span />
            <span />
            <span />
            <span />
          </span>
          <span className="brand-name">
            <strong>vintra</strong>
            <span className="brand-dot">.</span>
          </span>
          <span className="brand-caption">{t("studio")}</span>
        </div>
        <nav className="file-actions" aria-label={t("studio")}>
          <button type="button" className="text-button" disabled={busy} onClick={flows.startNewDocument}>
            <FilePlus2 aria-hidden="true" size={15} />
            {t("new")}
          </button>
          <button type="button" className="text-button" disabled={busy} onClick={flows.openDocument}>
            <FolderOpen aria-hidden="true" size={15} />
            {t("open")}
          </button>
          <button type="button" className="text-button" disabled={busy} onClick={imports.openAssets}>
            <Import aria-hidden="true" size={15} />
            {t("importAssets")}
          </button>
          <button type="button" className="text-button" disabled={busy} onClick={() => void flows.saveDocument(false)}>
            <Save aria-hidden="true" size={15} />
            {t("save")}
          </button>
          <ToolbarButton label={withShortcutLabel(t("saveAs"), shortcuts.saveAs)} disabled={busy} onClick={() => void flows.saveDocument(true)}>
            <SaveAll aria-hidden="true" size={17} />
          </ToolbarButton>
          <ToolbarButton label={t("systemClipboard")} className="system-clipboard-button" disabled={busy || !isDesktop} onClick={clipboard.openDialog}>
            <ClipboardCopy aria-hidden="true" size={17} />
          </ToolbarButton>
        </nav>
        <div className="header-end">
          <ToolbarButton label={t("appearanceSettings")} disabled={busy} onClick={() => openDialog(() => setAppearanceOpen(true))}>
            <Palette aria-hidden="true" size={17} />
          </ToolbarButton>
          <ToolbarButton label={t("workspaceSettings")} disabled={busy} onClick={() => openDialog(() => setWorkspaceOpen(true))}>
            <LayoutPanelLeft aria-hidden="true" size={17} />
          </ToolbarButton>
          <ToolbarButton label={t("shortcutSettings")} disabled={busy} onClick={() => openDialog(() => setShortcutsOpen(true))}>
            <Keyboard aria-hidden="true" size={17} />
          </ToolbarButton>
          <button type="button" className="language-button" title={t("language")} aria-label={t("language")} onClick={() => void toggleLanguage()}>
            <Languages aria-hidden="true" size={15} />
            <span>{english ? "EN" : "中文"}</span>
          </button>
          <button type="button" className="export-button" disabled={busy} onClick={exports.openExport}>
            <Download aria-hidden="true" size={15} />
            {t("export")}
          </button>
        </div>
      </header>

      <div className="workspace" ref={workspace.workspaceRef} style={workspaceStyle}>
        <aside className="tool-rail" aria-label={t("pencil")}>
          <div className="rail-top" aria-hidden="true" />
          <ToolButtons shortcuts={shortcuts} disabled={busy} />
          <div className="rail-divider" />
          <ToolbarButton label={withShortcutLabel(t("undo"), shortcuts.undo)} disabled={busy || !facts.canUndo} onClick={() => edit(() => engine.undo())}>
            <Undo2 aria-hidden="true" size={17} />
          </ToolbarButton>
          <ToolbarButton label={withShortcutLabel(t("redo"), shortcuts.redo)} disabled={busy || !facts.canRedo} onClick={() => edit(() => engine.redo())}>
            <Redo2 aria-hidden="true" size={17} />
          </ToolbarButton>
          <ColorPair
            compact
            disabled={busy}
            swapLabel={withShortcutLabel(t("swapColors"), shortcuts.swapColors)}
            resetLabel={withShortcutLabel(t("resetColors"), shortcuts.resetColors)}
          />
        </aside>

        <main className="editor-main">
          <div className="editor-topbar">
            <div className="document-bar">
              <div className="document-tab" title={fileName}>
                <span className="document-status-dot" aria-hidden="true" />
                <span className="document-name">{displayName}</span>
                <span className="document-extension">.vintra</span>
                {dirty && <span className="dirty-dot" aria-label={t("unsaved")} />}
              </div>
              <span className="document-size">
                {document.width} × {document.height} px
              </span>
            </div>
            <div className="canvas-toolbar">
              <CanvasToolbar
                busy={busy}
                playing={playing}
                dialogOpen={anyDialogOpen}
                shortcuts={shortcuts}
                onOnionSettings={() => openDialog(() => setOnionOpen(true))}
                onResize={canvasDialogs.openResize}
              />
            </div>
          </div>
          {workspace.warning && (
            <p className="workspace-notice" role="status">
              {t(workspace.warning)}
            </p>
          )}
          {recovery.notice}
          <div className="drawing-workspace" ref={workspace.drawingRef}>
            <section className="canvas-stage" aria-label={t("canvasLabel")}>
              <CanvasArea
                engine={engine}
                busy={busy}
                playing={playing}
                edit={edit}
                shortcuts={shortcuts}
                onCelOperation={canvasDialogs.openCelOperation}
                onTransform={canvasDialogs.openTransform}
              />
              <div className="canvas-stage-footer">
                <p className="canvas-caption">
                  {document.width} × {document.height} ·{" "}
                  <ShownFrame {...playback}>{({ shownIndex }) => t("frameNumber", { n: shownIndex + 1 })}</ShownFrame>
                </p>
                <p className="canvas-footnote">{footnote}</p>
              </div>
            </section>
            {layout.timelineVisible ? (
              <>
                <PanelSplitter
                  axis="timeline"
                  value={timelineHeight}
                  min={sizes.timelineMin}
                  max={sizes.timelineMax}
                  disabled={panelsLocked}
                  onPreview={(size) => setSplitterPreview((current) => ({ ...current, timeline: size }))}
                  onCommit={(size) => saveLayout({ timelineHeight: size })}
                  onReset={() => saveLayout({ timelineHeight: DEFAULT_TIMELINE_HEIGHT })}
                />
                <section className="timeline" aria-label={t("timeline")}>
                  <ShownFrame {...playback}>
                    {({ shownFrame }) => (
                      <FramesPanel
                        engine={engine}
                        busy={busy}
                        playing={playing}
                        playingId={shownFrame.id}
                        onPlay={togglePlayback}
                        edit={edit}
                        thumbnailSize={framePreviewSize}
                        onCollapse={() => saveLayout({ timelineVisible: false })}
                        activeTag={effectiveTag}
                        onTagChange={(id) => {
                          stopPlayback();
                          setActiveTag(id);
                        }}
                        onTags={() => openDialog(() => setTagDialogOpen(true))}
                      />
                    )}
                  </ShownFrame>
                </section>
              </>
            ) : (
              <button type="button" className="timeline-expand-strip" disabled={panelsLocked} onClick={() => saveLayout({ timelineVisible: true })}>
                <ChevronUp aria-hidden="true" size={14} />
                {t("expandTimeline")}
              </button>
            )}
          </div>
        </main>

        {layout.inspectorVisible ? (
          <>
            <PanelSplitter
              axis="inspector"
              value={inspectorWidth}
              min={sizes.inspectorMin}
              max={sizes.inspectorMax}
              disabled={panelsLocked}
              onPreview={(size) => setSplitterPreview((current) => ({ ...current, inspector: size }))}
              onCommit={(size) => saveLayout({ inspectorWidth: size })}
              onReset={() => saveLayout({ inspectorWidth: null })}
            />
            <aside className="inspector" aria-label={t("inspectorPanel")}>
              <div className="inspector-heading">
                <h2>{t("inspectorPanel")}</h2>
                <ToolbarButton label={t("collapseInspector")} disabled={panelsLocked} onClick={() => saveLayout({ inspectorVisible: false })}>
                  <ChevronLeft aria-hidden="true" size={15} className="flip-x" />
                </ToolbarButton>
              </div>
              {palettes.panel}
              <LayersPanel engine={engine} busy={busy} edit={edit} />
              <section className="inspector-section preview-section" aria-label={t("preview")}>
                <div className="section-heading">
                  <h3>{t("preview")}</h3>
                  <ToolbarButton
                    label={t("openDetachedPreview")}
                    active={preview.connected}
                    disabled={busy || anyDialogOpen || preview.opening}
                    onClick={openDetachedPreview}
                  >
                    <PictureInPicture2 aria-hidden="true" size={15} />
                  </ToolbarButton>
                  <ToolbarButton label={t(playing ? "pause" : "play")} active={playing} disabled={busy} onClick={togglePlayback}>
                    {playing ? <Pause aria-hidden="true" size={15} /> : <Play aria-hidden="true" size={15} />}
                  </ToolbarButton>
                </div>
                <ShownFrame {...playback}>
                  {({ shownIndex, shownFrame }) => (
                    <>
                      <div className="preview-box">
                        <PixelCanvas engine={engine} preview frameId={shownFrame.id} />
                      </div>
                      <p className="preview-caption">
                        {t("frameNumber", { n: shownIndex + 1 })} / {document.frames.length} · {shownFrame.durationMs} ms
                      </p>
                    </>
                  )}
                </ShownFrame>
              </section>
              <section className="inspector-section navigator" aria-label={t("navigator")}>
                <h3>{t("navigator")}</h3>
                <dl>
                  <dt>{t("size")}</dt>
                  <dd>
                    {document.width} × {document.height} px
                  </dd>
                  <dt>{t("zoom")}</dt>
                  <ZoomReadout />
                  <dt>{t("mode")}</dt>
                  <dd>RGBA · 8 bit</dd>
                </dl>
              </section>
              <div className="inspector-note">
                <p>
                  <span className={`environment-dot ${isDesktop ? "desktop" : "browser"}`} aria-hidden="true" />
                  {t(isDesktop ? "desktop" : "browser")}
                </p>
                <p className="inspector-note-detail">{isDesktop ? `vintra ${APP_VERSION}` : t("browserHint")}</p>
              </div>
            </aside>
          </>
        ) : (
          <button type="button" className="inspector-expand-strip" disabled={panelsLocked} onClick={() => saveLayout({ inspectorVisible: true })}>
            <ChevronLeft aria-hidden="true" size={14} />
            <span>{t("expandInspector")}</span>
          </button>
        )}
      </div>

      <PlaybackTimer {...playback} />
      <footer className="status-bar">
        <span className={`status-dot${dirty ? " modified" : ""}`} aria-hidden="true" />
        <span className="status-text">{statusText}</span>
        <span className="draft-status" role="status">
          {recovery.draftText}
        </span>
        <span className="keyboard-hint">
          {t("hint", { fit: shortcuts.fitCanvas, play: shortcuts.play, save: shortcuts.save })}
        </span>
        <span className="renderer-note">Canvas 2D</span>
      </footer>

      {errorKey && (
        <ModalFrame title={t("operationFailed")} onClose={() => setErrorKey(null)} className="error-modal">
          <p className="modal-body">{t(errorKey)}</p>
          <div className="modal-actions">
            <button type="button" className="primary" onClick={() => setErrorKey(null)}>
              {t("close")}
            </button>
          </div>
        </ModalFrame>
      )}
      {recovery.dialog}
      {palettes.dialogs}
      {pendingDiscard && (
        <ModalFrame title={t("discardTitle")} onClose={actions.cancelDiscard} className="discard-modal">
          <p className="modal-body">{t("discardBody")}</p>
          <div className="modal-actions">
            <button type="button" onClick={actions.cancelDiscard}>
              {t("cancel")}
            </button>
            <button type="button" className="danger" onClick={actions.confirmDiscard}>
              {t("discard")}
            </button>
          </div>
        </ModalFrame>
      )}
      {flows.newCanvasOpen && (
        <NewCanvasDialog form={flows.newCanvasForm} onChange={flows.setNewCanvasForm} onSubmit={flows.submitNewCanvas} onClose={flows.closeNewCanvas} />
      )}
      {shortcutsOpen && (
        <ShortcutDialog
          bindings={shortcuts}
          raw={shortcutSettings.raw}
          warning={shortcutSettings.warning}
          onClose={() => setShortcutsOpen(false)}
          onSave={(next, rawAtOpen) => shortcutSettings.save(next, rawAtOpen)}
        />
      )}
      {workspaceOpen && (
        <WorkspaceDialog
          layout={layout}
          raw={workspace.raw}
          warning={workspace.warning}
          autoWidth={autoInspectorWidth(workspace.size.width)}
          onClose={() => setWorkspaceOpen(false)}
          onSave={(next, rawAtOpen) => workspace.save(next, rawAtOpen)}
        />
      )}
      {canvasDialogs.element}
      {clipboard.dialogOpen && (
        <SystemClipboardDialog
          hasSelection={engine.selection !== null}
          chords={{ copyImage: shortcuts.clipboardCopySelection, pasteImage: shortcuts.clipboardPasteImage, copy: shortcuts.copy, paste: shortcuts.paste }}
          onCopy={(selectionOnly) => void clipboard.copyToSystemClipboard(selectionOnly)}
          onPaste={() => void clipboard.pasteFromSystemClipboard()}
          onClose={clipboard.closeDialog}
        />
      )}
      {exports.exportOpen && (
        <ExportDialog
          project={document}
          selected={engine.selectedFrameIndices}
          activeTag={effectiveTag || null}
          onClose={exports.closeExport}
          onExport={exports.submitExport}
        />
      )}
      {tagDialogOpen && (
        <AnimationTagDialog
          engine={engine}
          activeId={effectiveTag}
          onClose={() => setTagDialogOpen(false)}
          onApply={(id) => {
            setActiveTag(id);
            setTagDialogOpen(false);
          }}
        />
      )}
      {onionOpen && (
        <OnionSettingsDialog
          settings={onion.settings}
          raw={onion.raw}
          warning={onion.warning}
          onSave={(next, rawAtOpen) => {
            const answer = onion.save(next, rawAtOpen);
            if (answer === null && !useToolStore.getState().onion) useToolStore.getState().toggleOnion();
            return answer;
          }}
          onClose={() => setOnionOpen(false)}
        />
      )}
      {imports.assetsOpen && (
        <ImportAssetsDialog
          sources={[
            { title: "importVintra", description: "importVintraHelp", onChoose: flows.openDocument },
            { title: "pixelizeTitle", description: "pixelizeDescription", onChoose: () => void imports.openPixelize() },
            { title: "importPng", description: "importPngDescription", onChoose: () => void imports.importPng() },
            // Animations are read by the host alone.
            { title: "importAtlas", description: "importAtlasDescription", disabled: !isDesktop, onChoose: () => void imports.importAtlas() },
            { title: "importGif", description: "importGifDescription", disabled: !isDesktop, onChoose: () => void imports.importAnimation("gif") },
          ]}
          note={isDesktop ? null : "animationDesktopOnly"}
          onClose={imports.closeAssets}
        />
      )}
      {imports.imageImport && (
        <Suspense fallback={null}>
          <ImportDialog
            image={imports.imageImport.image}
            title={imports.imageImport.kind === "processed" ? t("pixelImportTitle") : undefined}
            canLayer={imports.canLayer(imports.imageImport)}
            layerPlacement={imports.layerPlacement(imports.imageImport)}
            onClose={imports.closeImageImport}
            onConfirm={(project) => {
              const request = imports.imageImport!;
              imports.closeImageImport();
              imports.confirmImage(request, project);
            }}
          />
        </Suspense>
      )}
      {imports.pixelSource && (
        <PixelizeDialog
          source={imports.pixelSource}
          palette={palettes.colors}
          onClose={() => imports.closePixelize(imports.pixelSource!)}
          onConfirm={(image) => imports.confirmPixelized(imports.pixelSource!, image)}
        />
      )}
      {imports.imported && (
        <ImportConfirmDialog
          imported={imports.imported}
          onClose={imports.closeImported}
          onConfirm={() => {
            const imported = imports.imported!;
            imports.closeImported();
            imports.confirmImported(imported);
          }}
        />
      )}
      {appearanceOpen && (
        <Suspense fallback={null}>
          <AppearanceDialog
            settings={appearance.settings}
            raw={appearance.raw}
            warning={appearance.warning}
            onPreview={setAppearancePreview}
            onSave={(next, rawAtOpen) => appearance.save(next, rawAtOpen)}
            onClose={() => setAppearanceOpen(false)}
          />
        </Suspense>
      )}
    </div>
  );
}
