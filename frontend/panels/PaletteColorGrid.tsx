/**
 * A keyboard-navigable grid of palette swatches, shared by the palette panel
 * and the palette manager. One swatch is reachable with Tab (roving focus);
 * arrows, Home and End move within the grid as it is laid out on screen.
 */
import { useLayoutEffect, useRef, type KeyboardEvent, type MouseEvent } from "react";
import { useTranslation } from "react-i18next";
import { isImeComposing } from "../ui/input-checks";
import { gridKeyNavigation } from "../ui/list-navigation";
import "../styles/palettes.css";

export interface PaletteColorGridProps {
  colors: readonly string[];
  /** Index of the selected swatch, −1 for none. */
  selected: number;
  disabled?: boolean;
  className?: string;
  onPick(index: number): void;
  onSecondary?(index: number): void;
  editing?: boolean;
  /** The palette keys (comma, period, 1–9) hold their usual chords, so the help may name them. */
  paletteKeys?: boolean;
}

/** How many columns the grid shows: the swatches that share the first one's row. */
export function shownColumns(grid: HTMLElement): number {
  const swatches = grid.children;
  if (swatches.length === 0) return 1;
  const template = getComputedStyle(grid).gridTemplateColumns;
  const first = (swatches[0] as HTMLElement).offsetTop;
  let columns = 0;
  while (columns < swatches.length && (swatches[columns] as HTMLElement).offsetTop === first) columns++;
  // Without layout (nothing rendered yet) every swatch reports the same top; the template still says how many fit.
  if (columns === swatches.length && template && template !== "none") {
    return Math.max(1, Math.min(columns, template.trim().split(/\s+/).length));
  }
  return Math.max(1, columns);
}

export function PaletteColorGrid({ colors, selected, disabled = false, className = "", onPick, onSecondary, editing = false, paletteKeys = false }: PaletteColorGridProps) {
  const { t } = useTranslation();
  const gridRef = useRef<HTMLDivElement>(null);
  const focusable = Math.max(0, selected);

  const focusSwatch = (index: number) => {
    const swatch = gridRef.current?.children[index] as HTMLElement | undefined;
    swatch?.focus();
    swatch?.scrollIntoView?.({ block: "nearest", inline: "nearest" });
  };

  // A pick made elsewhere (a shortcut, the colour picker) moves the focus along while it is inside the grid.
  useLayoutEffect(() => {
    const grid = gridRef.current;
    if (!grid || disabled || !grid.contains(document.activeElement)) return;
    focusSwatch(focusable);
  }, [selected, colors, disabled]);

  const onKeyDown = (event: KeyboardEvent<HTMLButtonElement>, index: number) => {
    if (disabled || isImeComposing(event.nativeEvent) || event.altKey) return;
    const command = event.ctrlKey || event.metaKey;
    if (event.shiftKey && !command && (event.key === "Enter" || event.key === " ")) {
      if (!onSecondary) return;
      event.preventDefault();
      event.stopPropagation();
      onSecondary(index);
      return;
    }
    if (command && event.key !== "Home" && event.key !== "End") return;
    const grid = gridRef.current;
    if (!grid) return;
    const next = gridKeyNavigation(index, colors.length, shownColumns(grid), event.key, command);
    if (next === null) return;
    event.preventDefault();
    event.stopPropagation();
    onPick(next);
    focusSwatch(next);
  };

  const onContextMenu = (event: MouseEvent<HTMLButtonElement>, index: number) => {
    if (!onSecondary || disabled) return;
    event.preventDefault();
    onSecondary(index);
  };

  const hint = onSecondary ? ` · ${t("paletteSecondaryHint")}` : "";
  return (
    <div
      ref={gridRef}
      className={`palette-grid ${className}`.trim()}
      role="group"
      aria-label={t("paletteColorGrid")}
      aria-description={t(editing || !paletteKeys ? "paletteGridHelp" : "paletteKeyboardHelp")}
    >
      {colors.map((color, index) => (
        <button
          key={color}
          type="button"
          className={`swatch${index === selected ? " selected" : ""}`}
          data-index={index}
          style={{ background: color }}
          aria-pressed={index === selected}
          aria-label={editing ? `${t("editPaletteColor")} ${color}` : color}
          title={color + hint}
          tabIndex={index === focusable ? 0 : -1}
          disabled={disabled}
          onClick={() => onPick(index)}
          onContextMenu={(event) => onContextMenu(event, index)}
          onKeyDown={(event) => onKeyDown(event, index)}
        />
      ))}
    </div>
  );
}
