/**
 * The bar above the canvas: the selection's size, deselect, and the actions
 * on the selection or the current layer (invert, select all, clipboard,
 * transforms, clear), plus the whole-canvas transform and cel operations,
 * which open their dialogs through the root.
 */
import { ClipboardPaste, Copy, FlipHorizontal2, FlipVertical2, RotateCw, Scissors, Trash2, X } from "lucide-react";
import type { MouseEvent, ReactNode } from "react";
import { useRef, useSyncExternalStore } from "react";
import { useTranslation } from "react-i18next";
import type { MessageKey } from "../i18n";
import type { EditorEngine } from "../model/engine";
import type { CelTransformKind } from "../model/algorithms/cel-transform";
import { commandLabel, withShortcutLabel } from "../keys/shortcut-labels";
import { useSidewaysWheel } from "../ui/sideways-wheel";
import type { ShortcutBindings, ShortcutCommand } from "../keys/shortcuts";
import { useToolStore } from "./tool-store";
import "../styles/canvas.css";

export interface SelectionActionBarProps {
  engine: EditorEngine;
  shortcuts: ShortcutBindings;
  disabled: boolean;
  /** Runs an engine change through the root's guard. */
  edit(change: () => void): void;
  /** Opens the cel-operation dialog. */
  onCelOperation(kind: "clone" | "center"): void;
  /** Opens the batch-transform dialog. */
  onTransform(): void;
}

type TransformButton = "flipX" | "flipY" | "rotate";

interface TransformModifiers {
  alt: boolean;
  shift: boolean;
  ctrl: boolean;
}

/** What a transform button does with the modifiers held: a selection or layer transform, or whole cels over a scope. */
export function transformAction(
  button: TransformButton,
  mods: TransformModifiers,
): { canvas: false; kind: "flipX" | "flipY" | "rotate" | "rotateCCW" } | { canvas: true; kind: CelTransformKind; frames: "all" | "current"; layers: "editable" | "current" } {
  const kind: CelTransformKind =
    button === "rotate" ? (mods.alt ? "rotateCCW" : "rotateCW") : button === "flipX" ? (mods.alt ? "flipY" : "flipX") : mods.alt ? "flipX" : "flipY";
  if (mods.ctrl || mods.shift) {
    return { canvas: true, kind, frames: mods.shift ? "all" : "current", layers: mods.ctrl ? "editable" : "current" };
  }
  return { canvas: false, kind: kind === "rotateCW" ? "rotate" : kind };
}

function barKey(engine: EditorEngine): string {
  const selection = engine.selection;
  return [
    selection ? `${selection.x},${selection.y},${selection.width},${selection.height},${selection.mask ? "m" : ""}` : "",
    engine.editable, engine.hasClipboard, engine.canRotate, engine.layer.id,
    engine.document.layers.map((layer) => `${layer.visible}${layer.locked}`).join(""),
  ].join("|");
}

export function SelectionActionBar({ engine, shortcuts, disabled, edit, onCelOperation, onTransform }: SelectionActionBarProps) {
  const { t } = useTranslation();
  // Pixel strokes notify on every pointer move; only these facts change the bar.
  useSyncExternalStore(engine.subscribe, () => barKey(engine));
  const barRef = useRef<HTMLDivElement>(null);
  useSidewaysWheel(barRef);
  const selection = engine.selection;
  const editable = engine.editable;
  const someLayerOpen = engine.document.layers.some((layer) => layer.visible && !layer.locked);
  const label = (key: MessageKey, command?: ShortcutCommand) => (command ? withShortcutLabel(t(key), shortcuts[command]) : t(key));

  const runTransform = (button: TransformButton) => (event: MouseEvent<HTMLButtonElement>) => {
    const action = transformAction(button, { alt: event.altKey, shift: event.shiftKey, ctrl: event.ctrlKey || event.metaKey });
    edit(() => {
      if (action.canvas) engine.transformCanvas({ kind: action.kind, frames: action.frames, layers: action.layers });
      else engine.transform(action.kind);
    });
  };

  const action = (key: MessageKey, run: (event: MouseEvent<HTMLButtonElement>) => void, off: boolean, icon: ReactNode, command?: ShortcutCommand, transform = false) => {
    const text = label(key, command);
    const title = transform ? `${text} · ${t("transformModifierHelp")}` : text;
    return (
      <button
        key={key}
        type="button"
        className="selection-action"
        data-action={key}
        title={title}
        aria-label={text}
        disabled={disabled || off}
        onClick={run}
      >
        {icon}
        <span>{commandLabel(t(key))}</span>
      </button>
    );
  };

  return (
    <div ref={barRef} className={selection ? "selection-bar has-selection" : "selection-bar"} role="toolbar" aria-label={t("selectionActions")}>
      <span className="selection-size">
        {selection ? `${t("selectionActive")} ${selection.width} × ${selection.height} px` : t("currentLayer")}
      </span>
      {selection && (
        <>
          <span className="selection-hint">{t("selectionDrawingHint")}</span>
          <button
            type="button"
            className="deselect-button"
            title={withShortcutLabel(t("deselect"), `Esc / ${shortcuts.deselect}`)}
            disabled={disabled}
            onClick={() => edit(() => engine.setSelection(null))}
          >
            <X aria-hidden="true" size={13} />
            {t("deselectButton")}
            <kbd>Esc</kbd>
          </button>
        </>
      )}
      <button
        type="button"
        data-action="canvasTransform"
        title={t("canvasTransform")}
        disabled={disabled || !someLayerOpen}
        onClick={onTransform}
      >
        {t("canvasTransform")}
      </button>
      {(["clone", "center"] as const).map((kind) => {
        const key = kind === "clone" ? "cloneToFrames" : "centerContent";
        return (
          <button
            key={kind}
            type="button"
            data-action={key}
            title={t(key)}
            disabled={disabled || !editable}
            onClick={() => onCelOperation(kind)}
          >
            {t(key)}
          </button>
        );
      })}
      {action("invertSelection", () => edit(() => engine.invertSelection()), false, null)}
      {action("selectAll", () => edit(() => engine.selectAll()), false, null, "selectAll")}
      {action("copy", () => edit(() => engine.copySelection()), false, <Copy aria-hidden="true" size={13} />, "copy")}
      {action("cut", () => edit(() => engine.cutSelection()), !editable, <Scissors aria-hidden="true" size={13} />, "cut")}
      {action(
        "paste",
        () =>
          edit(() => {
            engine.pasteSelection();
            const tools = useToolStore.getState();
            tools.setMoveWhole(false);
            tools.setTool("move");
          }),
        !editable || !engine.hasClipboard,
        <ClipboardPaste aria-hidden="true" size={13} />,
        "paste",
      )}
      {action("flipX", runTransform("flipX"), !editable, <FlipHorizontal2 aria-hidden="true" size={13} />, undefined, true)}
      {action("flipY", runTransform("flipY"), !editable, <FlipVertical2 aria-hidden="true" size={13} />, undefined, true)}
      {action("rotate", runTransform("rotate"), !editable || !engine.canRotate, <RotateCw aria-hidden="true" size={13} />, undefined, true)}
      {action("clearPixels", () => edit(() => engine.clearPixels()), !editable, <Trash2 aria-hidden="true" size={13} />)}
    </div>
  );
}
