/**
 * The primary and secondary drawing colours: which one colour choices
 * change, swapping them and (in full form) resetting them. Compact at the
 * foot of the tool rail, full in the palette panel.
 */
import { ArrowLeftRight, RotateCcw, Slash } from "lucide-react";
import { memo, type CSSProperties } from "react";
import { useTranslation } from "react-i18next";
import { useShallow } from "zustand/react/shallow";
import { useToolStore, type ColorSlot } from "../canvas/tool-store";
import "../styles/panels.css";

export interface ColorPairProps {
  disabled: boolean;
  swapLabel: string;
  compact?: boolean;
  resetLabel?: string;
}

/** The swatch paint: the colour with its alpha as two lower-case hexadecimal digits. */
export function slotPaint(color: string, alpha: number): string {
  return `${color.toLowerCase()}${alpha.toString(16).padStart(2, "0")}`;
}

/** The swatch tooltip: name, colour in upper case, alpha in percent. */
export function slotTooltip(name: string, color: string, alpha: number): string {
  return `${name} · ${color.toUpperCase()} · ${Math.round((alpha / 255) * 100)}%`;
}

export const ColorPair = memo(function ColorPair({ disabled, swapLabel, compact = false, resetLabel }: ColorPairProps) {
  const { t } = useTranslation();
  const state = useToolStore(
    useShallow((store) => ({
      color: store.color,
      colorAlpha: store.colorAlpha,
      secondaryColor: store.secondaryColor,
      secondaryAlpha: store.secondaryAlpha,
      activeColorSlot: store.activeColorSlot,
      setActiveColorSlot: store.setActiveColorSlot,
      swapColors: store.swapColors,
      resetColors: store.resetColors,
    })),
  );

  const swatch = (slot: ColorSlot, color: string, alpha: number) => {
    const name = t(slot === "primary" ? "primaryColor" : "secondaryColor");
    const active = state.activeColorSlot === slot;
    return (
      <button
        type="button"
        className={`color-slot ${slot}${active ? " selected" : ""}`}
        style={{ "--slot-color": slotPaint(color, alpha) } as CSSProperties}
        title={slotTooltip(name, color, alpha)}
        aria-label={name}
        aria-pressed={active}
        disabled={disabled}
        onClick={() => state.setActiveColorSlot(slot)}
      >
        {alpha === 0 && <Slash aria-hidden="true" size={compact ? 14 : 18} className="color-slot-empty" />}
      </button>
    );
  };

  return (
    <div className={`color-pair${compact ? " compact" : ""}`}>
      <div className="color-slots">
        {swatch("primary", state.color, state.colorAlpha)}
        {swatch("secondary", state.secondaryColor, state.secondaryAlpha)}
      </div>
      <button type="button" className="color-swap icon-button" title={swapLabel} aria-label={swapLabel} disabled={disabled} onClick={state.swapColors}>
        <ArrowLeftRight aria-hidden="true" size={14} />
      </button>
      {!compact && (
        <button
          type="button"
          className="color-reset icon-button"
          title={resetLabel ?? t("resetColors")}
          aria-label={resetLabel ?? t("resetColors")}
          disabled={disabled}
          onClick={state.resetColors}
        >
          <RotateCcw aria-hidden="true" size={14} />
        </button>
      )}
    </div>
  );
});
