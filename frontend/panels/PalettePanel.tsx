/**
 * The palette section of the inspector: the active palette as a swatch grid,
 * and the colour controls of the active colour slot (colour pair, picker,
 * opacity). It holds no state: the colours live in the tool store, the
 * palettes in the root's library object.
 */
import { Blend, Plus, Replace, Settings2 } from "lucide-react";
import type { CSSProperties } from "react";
import { useTranslation } from "react-i18next";
import { useShallow } from "zustand/react/shallow";
import { useToolStore } from "../canvas/tool-store";
import { NativeSelect } from "../ui/NativeSelect";
import { ToolbarButton } from "../ui/ToolbarButton";
import { ColorPair } from "./ColorPair";
import { PaletteColorGrid } from "./PaletteColorGrid";
import { MAX_PALETTE_COLORS, activePalette, paletteDisplayName, type PaletteLibrary } from "./palette-library";
import "../styles/palettes.css";

export interface PalettePanelProps {
  library: PaletteLibrary;
  /** The active slot's colour. */
  color: string;
  /** The root is busy. */
  disabled: boolean;
  /** The library object's error flag. */
  error: boolean;
  /** The stored library could not be read and is set aside by the next save. */
  unreadable?: boolean;
  onColor(color: string): void;
  onSelect(id: string): void;
  onAdd(): void;
  onManage(): void;
  onReplace(): void;
  swapLabel: string;
  resetLabel: string;
  /**
   * The palette commands hold their usual chords (comma, period, 1–9); the
   * keyboard hint names those keys, so it shows only then.
   */
  paletteKeys?: boolean;
}

const percent = (alpha: number) => Math.round((alpha / 255) * 100);

export function PalettePanel({ library, color, disabled, error, unreadable = false, onColor, onSelect, onAdd, onManage, onReplace, swapLabel, resetLabel, paletteKeys = false }: PalettePanelProps) {
  const { t } = useTranslation();
  const tools = useToolStore(
    useShallow((store) => ({
      slot: store.activeColorSlot,
      alpha: store.activeColorSlot === "primary" ? store.colorAlpha : store.secondaryAlpha,
      setSecondaryColor: store.setSecondaryColor,
      setActiveColorAlpha: store.setActiveColorAlpha,
    })),
  );
  const palette = activePalette(library);
  const lowered = color.toLowerCase();
  const selected = palette.colors.indexOf(lowered);
  const full = palette.colors.length >= MAX_PALETTE_COLORS;
  const translucent = tools.alpha < 255;
  const slotLabel = t(tools.slot === "primary" ? "primaryColor" : "secondaryColor");
  const alphaPercent = `${percent(tools.alpha)}%`;

  return (
    <section className="inspector-section palette-panel" aria-label={t("palette")}>
      <div className="section-heading">
        <h3>
          {t("palette")} <span className="palette-count">{palette.colors.length}</span>
        </h3>
        <div className="palette-panel-actions">
          <button
            type="button"
            className="icon-button"
            title={translucent ? t("paletteRgbOnly") : t("addPaletteColor")}
            aria-label={t("addPaletteColor")}
            disabled={disabled || translucent || full || selected >= 0}
            onClick={onAdd}
          >
            <Plus aria-hidden="true" size={15} />
          </button>
          <ToolbarButton label={t("managePalettes")} disabled={disabled} onClick={onManage}>
            <Settings2 aria-hidden="true" size={15} />
          </ToolbarButton>
        </div>
      </div>
      <label className="palette-select">
        <span>{t("activePalette")}</span>
        <NativeSelect aria-label={t("activePalette")} value={library.activeId} disabled={disabled} onChange={(event) => onSelect(event.currentTarget.value)}>
          {library.palettes.map((entry) => (
            <option key={entry.id} value={entry.id}>
              {paletteDisplayName(entry, t)}
            </option>
          ))}
        </NativeSelect>
      </label>
      <ColorPair disabled={disabled} swapLabel={swapLabel} resetLabel={resetLabel} />
      <label className="color-picker">
        <input type="color" value={lowered} disabled={disabled} onChange={(event) => onColor(event.currentTarget.value)} />
        <span className="color-picker-slot">{slotLabel}</span>
        <code className="color-picker-value">{color.toUpperCase()}</code>
        <span className="color-picker-unit">HEX</span>
      </label>
      <p className="palette-hint">{t("colorPairHint")}</p>
      <div className="color-alpha-control">
        <button
          type="button"
          className={`icon-button transparent-toggle${tools.alpha === 0 ? " active" : ""}`}
          title={t("transparentColorHint")}
          aria-label={t("transparentColor")}
          aria-pressed={tools.alpha === 0}
          disabled={disabled}
          onClick={() => tools.setActiveColorAlpha(tools.alpha === 0 ? 255 : 0)}
        >
          <Blend aria-hidden="true" size={15} />
        </button>
        <input
          type="range"
          min={0}
          max={255}
          step={1}
          value={tools.alpha}
          disabled={disabled}
          aria-label={t("colorAlpha")}
          aria-valuetext={alphaPercent}
          style={{ "--range-fill": `${(tools.alpha / 255) * 100}%` } as CSSProperties}
          onChange={(event) => tools.setActiveColorAlpha(Number(event.currentTarget.value))}
        />
        <output className="color-alpha-value">{alphaPercent}</output>
      </div>
      {tools.alpha === 0 && <p className="palette-hint">{t("transparentColorHelp")}</p>}
      <PaletteColorGrid
        className="palette-panel-grid"
        colors={palette.colors}
        selected={selected}
        disabled={disabled}
        onPick={(index) => onColor(palette.colors[index])}
        onSecondary={(index) => tools.setSecondaryColor(palette.colors[index])}
        paletteKeys={paletteKeys}
      />
      {paletteKeys && (
        <p className="palette-hint palette-keys" title={t("paletteKeyboardHelp")}>
          {t("paletteKeyboardShort")}
        </p>
      )}
      <button type="button" className="palette-replace" disabled={disabled} onClick={onReplace}>
        <Replace aria-hidden="true" size={14} />
        {t("replaceColors")}
      </button>
      {error && (
        <p className="palette-storage-error" role="alert">
          {t("paletteStorageError")}
          {unreadable && ` ${t("paletteStorageKeptAside")}`}
        </p>
      )}
    </section>
  );
}
