/**
 * The palette manager's gradient section: a ramp between two colours,
 * previewed live, appended to the palette being edited or made a palette of
 * its own. The two end fields start from the selected swatch and the brush
 * colour and then keep what the user sets; they do not follow later changes.
 */
import { ArrowLeftRight } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { NativeSelect } from "../ui/NativeSelect";
import { gradientColors, type GradientSpace } from "./palette-colors";
import { MAX_PALETTE_COLORS } from "./palette-library";
import "../styles/palettes.css";

export interface GradientPanelProps {
  selectedColor: string;
  paintColor: string;
  /** The palette being edited. */
  colors: readonly string[];
  /** Another palette may still be created. */
  canCreate: boolean;
  onAppend(gradient: string[]): void;
  onCreate(colors: string[]): void;
}

const DEFAULT_STEPS = "8";
const PREVIEW_COLUMNS = 16;

/** The ramp for the fields' current values, or null when they do not make one. */
function rampOf(from: string, to: string, steps: string, space: GradientSpace): string[] | null {
  if (steps.trim() === "") return null;
  try {
    return gradientColors(from, to, Number(steps), space);
  } catch {
    return null;
  }
}

export function GradientPanel({ selectedColor, paintColor, colors, canCreate, onAppend, onCreate }: GradientPanelProps) {
  const { t } = useTranslation();
  const [from, setFrom] = useState(() => selectedColor.toLowerCase());
  const [to, setTo] = useState(() => paintColor.toLowerCase());
  const [steps, setSteps] = useState(DEFAULT_STEPS);
  const [space, setSpace] = useState<GradientSpace>("rgb");

  const gradient = rampOf(from, to, steps, space);
  const distinct = gradient ? [...new Set(gradient)] : [];
  const added = distinct.filter((color) => !colors.includes(color));
  const fits = colors.length + added.length <= MAX_PALETTE_COLORS;
  const status = !gradient ? t("gradientInvalid") : !fits ? t("gradientCapacity") : t("gradientSummary", { n: gradient.length, unique: distinct.length, added: added.length });

  return (
    <section className="gradient-panel">
      <h4>{t("gradientTitle")}</h4>
      <p className="palette-hint">{t("gradientHint")}</p>
      <div className="gradient-ends">
        <div className="gradient-end">
          <label>
            <span>{t("gradientFrom")}</span>
            <input type="color" value={from} onChange={(event) => setFrom(event.currentTarget.value)} />
          </label>
          <code>{from.toUpperCase()}</code>
          <button type="button" onClick={() => setFrom(selectedColor.toLowerCase())}>
            {t("gradientUseSelected")}
          </button>
        </div>
        <button
          type="button"
          className="icon-button gradient-swap"
          title={t("gradientSwap")}
          aria-label={t("gradientSwap")}
          onClick={() => {
            setFrom(to);
            setTo(from);
          }}
        >
          <ArrowLeftRight aria-hidden="true" size={14} />
        </button>
        <div className="gradient-end">
          <label>
            <span>{t("gradientTo")}</span>
            <input type="color" value={to} onChange={(event) => setTo(event.currentTarget.value)} />
          </label>
          <code>{to.toUpperCase()}</code>
          <button type="button" onClick={() => setTo(paintColor.toLowerCase())}>
            {t("gradientUseBrush")}
          </button>
        </div>
      </div>
      <div className="gradient-settings">
        <label>
          <span>{t("gradientSteps")}</span>
          <input type="number" min={2} max={MAX_PALETTE_COLORS} step={1} value={steps} onChange={(event) => setSteps(event.currentTarget.value)} />
        </label>
        <label>
          <span>{t("gradientSpace")}</span>
          <NativeSelect
            aria-label={t("gradientSpace")}
            value={space}
            onChange={(event) => setSpace(event.currentTarget.value === "hsv" ? "hsv" : "rgb")}
          >
            <option value="rgb">RGB</option>
            <option value="hsv">HSV</option>
          </NativeSelect>
        </label>
      </div>
      {gradient && (
        <div
          className="gradient-preview"
          role="img"
          aria-label={`${t("gradientPreview")}: ${gradient.join(", ")}`}
          style={{ gridTemplateColumns: `repeat(${Math.min(PREVIEW_COLUMNS, gradient.length)}, 1fr)` }}
        >
          {gradient.map((color, index) => (
            <span key={index} className="gradient-swatch" style={{ background: color }} title={color.toUpperCase()} />
          ))}
        </div>
      )}
      <p className="gradient-status" role="status">
        {status}
      </p>
      <div className="gradient-actions">
        <button type="button" disabled={!gradient || !fits || added.length === 0} onClick={() => gradient && onAppend(gradient)}>
          {t("gradientAppend")}
        </button>
        <button type="button" disabled={!gradient || !canCreate} onClick={() => onCreate(distinct)}>
          {t("gradientCreate")}
        </button>
      </div>
    </section>
  );
}
