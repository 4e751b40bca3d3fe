/**
 * The layer list of the inspector, top layer first: choosing, renaming,
 * showing, locking, opacity and blend mode of the current layer, reordering
 * by buttons, keys and drag and drop, adding, duplicating, deleting and
 * merging. The panel keeps no document state: every change is an engine
 * operation run through the root's `edit`.
 */
import { ArrowDown, ArrowUp, Copy, Ellipsis, Eye, EyeOff, Layers, Lock, LockOpen, Plus, Trash2 } from "lucide-react";
import { memo, useDeferredValue, useEffect, useRef, useState, type DragEvent, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import { useEngineRevision } from "../ui/use-engine";
import { NativeSelect } from "../ui/NativeSelect";
import { ToolbarButton } from "../ui/ToolbarButton";
import { isImeComposing } from "../ui/input-checks";
import { BLEND_MODES, isBlendMode } from "../model/blend";
import { MAX_NAME_LENGTH, type Layer } from "../model/document";
import type { EditorEngine } from "../model/engine";
import { useCommitField } from "./commit-field";
import { LAYER_DRAG_TYPE, acceptedDragId, dragOffers, dragPayload } from "./drag-data";
import { integerInRange, stepTarget } from "./timeline-input";
import "../styles/panels.css";

/** The most rows another document's list builds in the task that shows the document; a few cost little. */
const ROWS_BUILT_AT_ONCE = 8;

export interface LayersPanelProps {
  engine: EditorEngine;
  busy: boolean;
  edit(change: () => void): void;
}

type MergeHint = "mergeLayerHint" | "mergeLayerBlendBlocked" | "mergeLayerBlocked";

/** Why merging down is or is not possible for the current layer. */
export function mergeHint(engine: Pick<EditorEngine, "canMergeLayerDown" | "mergeLayerBlockedByBlend" | "layerIndex">): MergeHint {
  if (engine.canMergeLayerDown) return "mergeLayerHint";
  if (engine.layerIndex > 0 && engine.mergeLayerBlockedByBlend) return "mergeLayerBlendBlocked";
  return "mergeLayerBlocked";
}

/** The name a renamed layer stores: trimmed, and empty when it only repeats the row's default label. */
export function storedLayerName(text: string, defaultLabel: string): string {
  const trimmed = text.trim();
  return trimmed === defaultLabel ? "" : trimmed;
}

/** The opacity field's text for an opacity 0..1. */
export function opacityPercentText(opacity: number): string {
  return String(Math.round(opacity * 100));
}

interface NameFieldProps {
  engine: EditorEngine;
  edit(change: () => void): void;
  layer: Layer;
  index: number;
  busy: boolean;
}

function LayerNameField({ engine, edit, layer, index, busy }: NameFieldProps) {
  const { t } = useTranslation();
  const defaultLabel = t("layerNumber", { n: index + 1 });
  const shown = layer.name || defaultLabel;
  const field = useCommitField(shown, `${layer.name}\u0000${defaultLabel}`, (text) => {
    const name = storedLayerName(text, defaultLabel);
    edit(() => engine.updateLayer(index, { name }));
    const stored = engine.document.layers[engine.findLayerIndex(layer.id)]?.name ?? layer.name;
    return stored || defaultLabel;
  });
  return (
    <input
      type="text"
      className="layer-name"
      aria-label={t("renameLayer", { n: index + 1 })}
      title={t("renameHint")}
      maxLength={MAX_NAME_LENGTH}
      disabled={busy}
      {...field}
      onFocus={() => {
        if (engine.layerIndex !== index) edit(() => engine.selectLayer(index));
      }}
    />
  );
}

function OpacityField({ engine, edit, busy }: { engine: EditorEngine; edit(change: () => void): void; busy: boolean }) {
  const { t } = useTranslation();
  const layer = engine.layer;
  const index = engine.layerIndex;
  const shown = opacityPercentText(layer.opacity);
  const field = useCommitField(shown, `${layer.id}:${layer.opacity}`, (text) => {
    const value = integerInRange(text, 0, 100);
    if (value === null) return shown;
    edit(() => engine.updateLayer(index, { opacity: value / 100 }));
    return opacityPercentText(engine.layer.opacity);
  });
  return (
    <label className="layer-opacity">
      <span>{t("opacity")}</span>
      <input type="number" min={0} max={100} step={1} aria-label={t("opacity")} disabled={busy} {...field} />
      <span className="field-unit">%</span>
    </label>
  );
}

type DropMark = { id: string; position: "above" | "below" } | null;

export const LayersPanel = memo(function LayersPanel({ engine, busy, edit }: LayersPanelProps) {
  const { t } = useTranslation();
  useEngineRevision(engine);
  const [menuOpen, setMenuOpen] = useState(false);
  const [dropMark, setDropMark] = useState<DropMark>(null);
  const draggedId = useRef<string | null>(null);
  const menuRef = useRef<HTMLDetailsElement>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const epoch = engine.documentEpoch;

  // The menu never outlives an action's start or the document it was opened for.
  useEffect(() => {
    setMenuOpen(false);
  }, [busy, epoch]);
  useEffect(() => {
    setDropMark(null);
    draggedId.current = null;
  }, [epoch]);
  useEffect(() => {
    if (!menuOpen) return;
    const onPointerDown = (event: PointerEvent) => {
      if (!(event.target instanceof Node) || !menuRef.current?.contains(event.target)) setMenuOpen(false);
    };
    document.addEventListener("pointerdown", onPointerDown, true);
    return () => document.removeEventListener("pointerdown", onPointerDown, true);
  }, [menuOpen]);

  const layers = engine.document.layers;
  const current = engine.layerIndex;
  const layer = engine.layer;
  const hint = mergeHint(engine);

  const menuAction = (change: () => void) => {
    setMenuOpen(false);
    edit(change);
  };

  const selectButtons = () => [...(listRef.current?.querySelectorAll<HTMLButtonElement>(".layer-select") ?? [])];

  const onSelectKeyDown = (event: KeyboardEvent<HTMLButtonElement>, position: number) => {
    if (busy || event.altKey || event.ctrlKey || event.metaKey || isImeComposing(event.nativeEvent)) return;
    const target = stepTarget(event.key, position, layers.length, "ArrowUp", "ArrowDown");
    if (target === null) return;
    event.preventDefault();
    event.stopPropagation();
    const button = selectButtons()[target];
    button?.click();
    button?.focus();
  };

  const onDragStart = (event: DragEvent, index: number, id: string) => {
    if (busy) {
      event.preventDefault();
      return;
    }
    menuAction(() => engine.selectLayer(index));
    draggedId.current = id;
    event.dataTransfer.setData(LAYER_DRAG_TYPE, dragPayload(engine, id));
    event.dataTransfer.effectAllowed = "move";
  };
  const onDragOver = (event: DragEvent, index: number, id: string) => {
    if (busy || !dragOffers(event.dataTransfer.types, LAYER_DRAG_TYPE)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = "move";
    const from = draggedId.current === null ? -1 : engine.findLayerIndex(draggedId.current);
    const position = from < 0 || from < index ? "above" : "below";
    setDropMark((mark) => (mark?.id === id && mark.position === position ? mark : { id, position }));
  };
  const onDragLeave = (event: DragEvent, id: string) => {
    const next = event.relatedTarget;
    if (next instanceof Node && event.currentTarget.contains(next)) return;
    setDropMark((mark) => (mark?.id === id ? null : mark));
  };
  const onDrop = (event: DragEvent, index: number) => {
    event.preventDefault();
    setDropMark(null);
    if (busy) return;
    const id = acceptedDragId(engine, event.dataTransfer.getData(LAYER_DRAG_TYPE));
    if (id === null) return;
    const from = engine.findLayerIndex(id);
    if (from < 0 || index < 0 || from === index || index >= layers.length) return;
    menuAction(() => {
      engine.selectLayer(from);
      engine.moveLayerTo(index);
    });
  };
  const onDragEnd = () => {
    draggedId.current = null;
    setDropMark(null);
  };

  // Another document's many rows are built in the background, after the task
  // that shows the document, as a long strip's cards are; until then the list is empty.
  const rowsWaiting = useDeferredValue(epoch) !== epoch && layers.length > ROWS_BUILT_AT_ONCE;
  // The rows follow the start and end of an action in a render of their own,
  // as the frame strip's cards do; the root refuses their edits while busy.
  const rowsBusy = useDeferredValue(busy);
  const rows = rowsWaiting ? [] : layers.map((entry, index) => ({ entry, index })).reverse();

  return (
    <section className="inspector-section layers-panel" aria-label={t("layers")}>
      <div className="section-heading">
        <h3>
          {t("layers")} <span className="layer-count">{layers.length}</span>
        </h3>
        <details
          ref={menuRef}
          className="layer-menu"
          open={menuOpen}
          onKeyDown={(event) => {
            if (event.key !== "Escape" || !menuOpen) return;
            event.preventDefault();
            event.stopPropagation();
            setMenuOpen(false);
            menuRef.current?.querySelector<HTMLElement>("summary")?.focus();
          }}
        >
          <summary
            className="icon-button"
            title={t("layerActions")}
            aria-label={t("layerActions")}
            aria-disabled={busy}
            onClick={(event) => {
              event.preventDefault();
              if (!busy) setMenuOpen((open) => !open);
            }}
          >
            <Ellipsis aria-hidden="true" size={15} />
          </summary>
          <div className="layer-menu-body">
            <button type="button" disabled={busy || !engine.canShowOnlyLayer} onClick={() => menuAction(() => engine.showOnlyLayer())}>
              {t("showOnlyLayer")}
            </button>
            <button type="button" disabled={busy || !engine.canShowAllLayers} onClick={() => menuAction(() => engine.showAllLayers())}>
              {t("showAllLayers")}
            </button>
            <p className="layer-menu-help">{t("layerVisibilityHelp")}</p>
          </div>
        </details>
      </div>
      <div className="layer-actions">
        <ToolbarButton label={t("addLayer")} disabled={busy || !engine.canAddLayer} onClick={() => edit(() => engine.addLayer())}>
          <Plus aria-hidden="true" size={15} />
        </ToolbarButton>
        <ToolbarButton label={t("duplicateLayer")} disabled={busy || !engine.canAddLayer} onClick={() => edit(() => engine.addLayer(true))}>
          <Copy aria-hidden="true" size={15} />
        </ToolbarButton>
        <ToolbarButton label={t("deleteLayer")} disabled={busy || layers.length <= 1} onClick={() => edit(() => engine.deleteLayer())}>
          <Trash2 aria-hidden="true" size={15} />
        </ToolbarButton>
        <ToolbarButton label={t("raiseLayer")} disabled={busy || current >= layers.length - 1} onClick={() => edit(() => engine.moveLayer(1))}>
          <ArrowUp aria-hidden="true" size={15} />
        </ToolbarButton>
        <ToolbarButton label={t("lowerLayer")} disabled={busy || current <= 0} onClick={() => edit(() => engine.moveLayer(-1))}>
          <ArrowDown aria-hidden="true" size={15} />
        </ToolbarButton>
        <button
          type="button"
          className="merge-layer-button"
          title={t(hint)}
          disabled={busy || !engine.canMergeLayerDown}
          onClick={() => edit(() => engine.mergeLayerDown())}
        >
          {t("mergeLayerDown")}
        </button>
      </div>
      <p className="merge-layer-hint">{t(hint)}</p>
      <div className="layer-properties">
        <NativeSelect
          className="blend-mode-select"
          aria-label={t("blendMode")}
          title={t("blendModeHelp")}
          value={layer.blendMode ?? "normal"}
          disabled={busy}
          onChange={(event) => {
            const mode = event.currentTarget.value;
            if (isBlendMode(mode)) edit(() => engine.updateLayer(current, { blendMode: mode }));
          }}
        >
          {BLEND_MODES.map((mode) => (
            <option key={mode} value={mode}>
              {t(`blend_${mode}`)}
            </option>
          ))}
        </NativeSelect>
        <OpacityField engine={engine} edit={edit} busy={busy} />
      </div>
      <div className="layer-list" ref={listRef}>
        {rows.map(({ entry, index }, position) => {
          const n = index + 1;
          const mark = dropMark?.id === entry.id ? dropMark.position : null;
          const classes = ["layer-row", index === current && "selected", mark && `drop-${mark}`].filter(Boolean).join(" ");
          return (
            <div
              key={entry.id}
              className={classes}
              data-layer-id={entry.id}
              onDragOver={(event) => onDragOver(event, index, entry.id)}
              onDragLeave={(event) => onDragLeave(event, entry.id)}
              onDrop={(event) => onDrop(event, index)}
            >
              <button
                type="button"
                className="layer-select"
                title={t("layerDragHelp")}
                aria-label={t("selectLayer", { n })}
                aria-pressed={index === current}
                disabled={rowsBusy}
                draggable={!rowsBusy}
                onClick={() => edit(() => engine.selectLayer(index))}
                onKeyDown={(event) => onSelectKeyDown(event, position)}
                onDragStart={(event) => onDragStart(event, index, entry.id)}
                onDragEnd={onDragEnd}
              >
                <Layers aria-hidden="true" size={14} />
                <span>{n}</span>
              </button>
              <LayerNameField engine={engine} edit={edit} layer={entry} index={index} busy={rowsBusy} />
              <ToolbarButton
                label={t(entry.visible ? "hideLayer" : "showLayer", { n })}
                disabled={rowsBusy}
                className="layer-visibility"
                onClick={() => edit(() => engine.updateLayer(index, { visible: !entry.visible }))}
              >
                {entry.visible ? <Eye aria-hidden="true" size={14} /> : <EyeOff aria-hidden="true" size={14} />}
              </ToolbarButton>
              <ToolbarButton
                label={t(entry.locked ? "unlockLayer" : "lockLayer", { n })}
                disabled={rowsBusy}
                className="layer-lock"
                onClick={() => edit(() => engine.updateLayer(index, { locked: !entry.locked }))}
              >
                {entry.locked ? <Lock aria-hidden="true" size={14} /> : <LockOpen aria-hidden="true" size={14} />}
              </ToolbarButton>
            </div>
          );
        })}
      </div>
      {!engine.editable && <p className="layer-warning">{t(layer.locked ? "lockedHint" : "hiddenHint")}</p>}
      {!engine.canAddLayer && <p className="layer-capacity">{t("capacityReached")}</p>}
    </section>
  );
});
