/**
 * The tool buttons and the options rail beside the canvas: for the current
 * tool its brush, symmetry, dithering, opacity, fill, selection and move
 * options. Everything is read from and written to the tool store; option
 * changes end the open stroke first (through `onChange`), except the
 * selection-tool options, which no stroke depends on.
 */
import {
  Circle,
  Eraser,
  Lasso,
  Move,
  PaintBucket,
  Pencil,
  Pipette,
  Slash,
  Square,
  SquareDashed,
  WandSparkles,
  type LucideIcon,
} from "lucide-react";
import { useEffect, useRef, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import type { MessageKey } from "../i18n";
import { DITHER_MODES, ditherAllows, type DitherMode } from "../model/algorithms/dither";
import { MAX_BRUSH_SIZE } from "../model/algorithms/brush";
import { withShortcutLabel } from "../keys/shortcut-labels";
import type { ShortcutBindings } from "../keys/shortcuts";
import { WheelSteps } from "./viewport";
import { TOOLS, allowsTwoColor, useToolStore, type Tool } from "./tool-store";
import { isIntegerIn } from "../model/values";
import "../styles/canvas.css";

const TOOL_ICONS: Record<Tool, LucideIcon> = {
  pencil: Pencil,
  eraser: Eraser,
  fill: PaintBucket,
  eyedropper: Pipette,
  line: Slash,
  rectangle: Square,
  ellipse: Circle,
  select: SquareDashed,
  move: Move,
};

export interface ToolButtonsProps {
  shortcuts: ShortcutBindings;
  disabled?: boolean;
}

/** One button per tool, in the rail's fixed order. */
export function ToolButtons({ shortcuts, disabled = false }: ToolButtonsProps) {
  const { t } = useTranslation();
  const tool = useToolStore((s) => s.tool);
  const selectionTool = useToolStore((s) => s.selectionTool);
  const setTool = useToolStore((s) => s.setTool);
  return (
    <div className="tool-buttons" role="toolbar" aria-orientation="vertical">
      {TOOLS.map((id) => {
        const special = id === "select" && selectionTool !== "rectangle" ? selectionTool : null;
        const Icon = special === "wand" ? WandSparkles : special === "lasso" ? Lasso : TOOL_ICONS[id];
        const label = withShortcutLabel(t((special ?? id) as MessageKey), shortcuts[id]);
        const active = tool === id;
        return (
          <button
            key={id}
            type="button"
            className={active ? "icon-button tool-button active" : "icon-button tool-button"}
            data-tool={id}
            title={label}
            aria-label={label}
            aria-pressed={active}
            disabled={disabled}
            onClick={() => setTool(id)}
          >
            <Icon aria-hidden="true" size={17} />
          </button>
        );
      })}
    </div>
  );
}

/** The 4 x 4 sample of a dither pattern shown on its button. */
export function DitherGlyph({ mode }: { mode: DitherMode }) {
  const squares: ReactNode[] = [];
  for (let y = 0; y < 4; y++) {
    for (let x = 0; x < 4; x++) {
      const two = mode === "twoColor";
      if (!two && !ditherAllows(x, y, mode)) continue;
      squares.push(
        <rect key={`${x},${y}`} x={x * 4} y={y * 4} width={3} height={3} opacity={two && (x + y) % 2 === 0 ? 0.25 : undefined} />,
      );
    }
  }
  return (
    <svg className="dither-glyph" viewBox="0 0 16 16" fill="currentColor" aria-hidden="true" data-dither={mode}>
      {squares}
    </svg>
  );
}

export interface ToolRailProps {
  shortcuts: ShortcutBindings;
  disabled?: boolean;
  /** Ends the current stroke; called before every option change that goes through it. */
  onChange(): void;
}

interface RailButtonProps {
  label: string;
  title?: string;
  pressed?: boolean;
  disabled?: boolean;
  onClick(): void;
  children?: ReactNode;
}

function RailButton({ label, title, pressed, disabled, onClick, children }: RailButtonProps) {
  return (
    <button
      type="button"
      className="rail-button"
      title={title ?? label}
      aria-label={label}
      aria-pressed={pressed === undefined ? undefined : pressed}
      disabled={disabled}
      onClick={onClick}
    >
      {children ?? label}
    </button>
  );
}

const FRAME_SCOPE_MARKS = { current: "1", selected: "✓", all: "∞" } as const;
const NEXT_FRAME_SCOPE = { current: "selected", selected: "all", all: "current" } as const;
const NEXT_TONE = { 10: 25, 25: 50, 50: 10 } as const;

export function ToolRail({ shortcuts, disabled = false, onChange }: ToolRailProps) {
  const { t } = useTranslation();
  const s = useToolStore();
  const sizeRef = useRef<HTMLInputElement>(null);
  const wheel = useRef(new WheelSteps());
  const live = useRef({ disabled, onChange });
  live.current = { disabled, onChange };

  /** Ends the stroke, then applies the change. */
  const change = (apply: () => void) => () => {
    onChange();
    apply();
  };

  // The wheel over the size slider steps the size (not passive: the page must not scroll).
  useEffect(() => {
    const slider = sizeRef.current;
    if (!slider) return;
    const onWheel = (event: WheelEvent) => {
      if (live.current.disabled || event.deltaY === 0) return;
      event.preventDefault();
      event.stopPropagation();
      // Smooth-scroll deltas add up to whole steps, so one touchpad swipe is not 32 sizes.
      const step = wheel.current.step(event.deltaY, event.deltaMode, event.timeStamp);
      if (step === 0) return;
      live.current.onChange();
      const state = useToolStore.getState();
      state.setBrushSize(Math.min(MAX_BRUSH_SIZE, Math.max(1, state.brushSize - step)));
    };
    slider.addEventListener("wheel", onWheel, { passive: false });
    return () => slider.removeEventListener("wheel", onWheel);
  });

  const tool = s.tool;
  const sections: ReactNode[] = [];
  const help = (key: MessageKey, text?: string) => (
    <p key={`help-${key}`} className="rail-help">
      {text ?? t(key)}
    </p>
  );
  const sizeHint = t("brushSizeSliderHint", { smaller: shortcuts.brushSmaller, larger: shortcuts.brushLarger });

  if (tool === "eyedropper") {
    sections.push(
      <div key="sample" className="rail-group">
        <RailButton label={t("sampleMerged")} pressed={s.sampleSource === "merged"} disabled={disabled} onClick={change(() => s.setSampleSource("merged"))} />
        <RailButton label={t("sampleLayer")} pressed={s.sampleSource === "layer"} disabled={disabled} onClick={change(() => s.setSampleSource("layer"))} />
      </div>,
      help("sampleSourceHelp"),
    );
  }

  if (tool === "select") {
    sections.push(
      <div key="selection-tool" className="rail-group">
        <RailButton label={t("select")} pressed={s.selectionTool === "rectangle"} disabled={disabled} onClick={() => s.setSelectionOptions({ selectionTool: "rectangle" })} />
        <RailButton label={t("wand")} pressed={s.selectionTool === "wand"} disabled={disabled} onClick={() => s.setSelectionOptions({ selectionTool: "wand" })} />
        <RailButton label={t("lasso")} title={t("lassoHelp")} pressed={s.selectionTool === "lasso"} disabled={disabled} onClick={() => s.setSelectionOptions({ selectionTool: "lasso" })} />
      </div>,
      <div key="selection-mode" className="rail-group">
        {(["replace", "add", "subtract"] as const).map((mode) => (
          <RailButton
            key={mode}
            label={t(`selection_${mode}`)}
            pressed={s.selectionMode === mode}
            disabled={disabled}
            onClick={() => s.setSelectionOptions({ selectionMode: mode })}
          />
        ))}
      </div>,
    );
    if (s.selectionTool === "wand") {
      sections.push(
        <div key="wand" className="rail-group">
          <RailButton label={t("wandContiguous")} pressed={s.wandContiguous} disabled={disabled} onClick={() => s.setSelectionOptions({ wandContiguous: true })} />
          <RailButton label={t("wandGlobal")} pressed={!s.wandContiguous} disabled={disabled} onClick={() => s.setSelectionOptions({ wandContiguous: false })} />
          <label className="rail-field" title={t("wandHelp")}>
            {t("wandTolerance")}
            <input
              type="number"
              min={0}
              max={255}
              step={1}
              value={s.wandTolerance}
              disabled={disabled}
              onChange={(event) => {
                const value = Number(event.target.value);
                if (event.target.value !== "" && isIntegerIn(value, 0, 255)) {
                  s.setSelectionOptions({ wandTolerance: value });
                }
              }}
            />
          </label>
        </div>,
      );
    }
  }

  if (tool === "pencil") {
    sections.push(
      <div key="tone" className="rail-group">
        {(["paint", "lighten", "darken"] as const).map((mode) => (
          <RailButton key={mode} label={t(`tone_${mode}`)} pressed={s.pencilMode === mode} disabled={disabled} onClick={change(() => s.setPencilMode(mode))} />
        ))}
        {s.pencilMode !== "paint" && (
          <RailButton
            label={t("toneStrength", { n: s.toneStrength })}
            title={t("toneHelp")}
            disabled={disabled}
            onClick={change(() => s.setToneStrength(NEXT_TONE[s.toneStrength]))}
          >
            {`${s.toneStrength}%`}
          </RailButton>
        )}
      </div>,
    );
    const perfectAllowed = s.pencilMode === "paint" && s.brushSize === 1 && s.dither === "off";
    sections.push(
      <div key="perfect" className="rail-group">
        <RailButton
          label={t("pixelPerfect")}
          title={t("pixelPerfectHelp")}
          pressed={s.pixelPerfect && perfectAllowed}
          disabled={disabled || !perfectAllowed}
          onClick={change(() => s.togglePixelPerfect())}
        />
      </div>,
    );
  }

  const opacityTools =
    (tool === "fill" && !s.exactReplace) || tool === "line" || tool === "rectangle" || tool === "ellipse" || (tool === "pencil" && s.pencilMode === "paint");
  if (opacityTools) {
    sections.push(
      <label key="opacity" className="rail-field" title={t("brushOpacityHelp")}>
        {t("brushOpacity")} <output>{s.brushOpacity}%</output>
        <input
          type="range"
          min={0}
          max={100}
          step={1}
          value={s.brushOpacity}
          disabled={disabled}
          aria-label={t("brushOpacity")}
          onChange={(event) => {
            onChange();
            s.setBrushOpacity(Number(event.target.value));
          }}
        />
      </label>,
    );
  }

  if (tool === "move") {
    sections.push(
      <div key="move-mode" className="rail-group">
        <RailButton label={t("moveSelectionMode")} pressed={!s.moveWhole} disabled={disabled} onClick={change(() => s.setMoveWhole(false))} />
        <RailButton label={t("moveWhole")} title={t("moveWholeHelp")} pressed={s.moveWhole} disabled={disabled} onClick={change(() => s.setMoveWhole(true))} />
      </div>,
    );
  }

  if ((tool === "move" && s.moveWhole) || (tool === "fill" && s.exactReplace)) {
    const frames = s.canvasScope.frames;
    sections.push(
      <div key="scope" className="rail-group">
        <RailButton
          label={t("canvasLayerScope")}
          pressed={s.canvasScope.layers === "editable"}
          disabled={disabled}
          onClick={change(() => s.setCanvasScope({ frames, layers: s.canvasScope.layers === "editable" ? "current" : "editable" }))}
        />
        <RailButton
          label={t("canvasFrameScope")}
          title={t(`canvasFrames_${frames}`)}
          disabled={disabled}
          onClick={change(() => s.setCanvasScope({ frames: NEXT_FRAME_SCOPE[frames], layers: s.canvasScope.layers }))}
        >
          {FRAME_SCOPE_MARKS[frames]}
        </RailButton>
        {tool === "move" && (
          <RailButton label={t("moveWrap")} title={t("moveWrapHelp")} pressed={s.moveWrap} disabled={disabled} onClick={change(() => s.setMoveWrap(!s.moveWrap))} />
        )}
      </div>,
      help("canvasScopeHelp"),
    );
  }

  if (tool === "line") sections.push(help("uniformLineHelp"));

  const sized = tool === "pencil" || tool === "eraser" || tool === "line";
  if (sized) {
    sections.push(
      <div key="size" className="rail-group rail-size">
        <span className="brush-size-value" aria-label={t("brushSizeValue")}>
          {s.brushSize}px
        </span>
        <input
          ref={sizeRef}
          type="range"
          min={1}
          max={MAX_BRUSH_SIZE}
          step={1}
          value={s.brushSize}
          disabled={disabled}
          aria-label={t("brushSize")}
          title={sizeHint}
          onChange={(event) => {
            onChange();
            s.setBrushSize(Number(event.target.value));
          }}
        />
        <RailButton label={t("squareBrushTip")} pressed={s.brushTip === "square"} disabled={disabled} onClick={change(() => s.setBrushTip("square"))} />
        <RailButton label={t("roundBrushTip")} pressed={s.brushTip === "circle"} disabled={disabled} onClick={change(() => s.setBrushTip("circle"))} />
      </div>,
    );
  }

  if (sized || tool === "rectangle" || tool === "ellipse") {
    const twoColorAllowed = allowsTwoColor(tool, s.pencilMode);
    sections.push(
      <div key="mirror" className="rail-group">
        <RailButton label={t("mirrorX")} pressed={s.mirrorX} disabled={disabled} onClick={change(() => s.toggleMirrorX())} />
        <RailButton label={t("mirrorY")} pressed={s.mirrorY} disabled={disabled} onClick={change(() => s.toggleMirrorY())} />
      </div>,
      <div key="dither" className="rail-group">
        {DITHER_MODES.map((mode) => (
          <RailButton
            key={mode}
            label={t(`dither_${mode}`)}
            pressed={s.dither === mode}
            disabled={disabled || (mode === "twoColor" && !twoColorAllowed)}
            onClick={change(() => s.setDither(mode))}
          >
            <DitherGlyph mode={mode} />
          </RailButton>
        ))}
      </div>,
      help(sized ? "brushSizeSliderHint" : "shapeSymmetryHint", sized ? sizeHint : undefined),
    );
  }

  if (tool === "fill") {
    sections.push(
      <div key="fill" className="rail-group">
        <RailButton
          label={t("fillContiguous")}
          pressed={!s.exactReplace && s.fillMode === "contiguous"}
          disabled={disabled}
          onClick={change(() => {
            s.setExactReplace(false);
            s.setFillMode("contiguous");
          })}
        />
        <RailButton
          label={t("fillGlobal")}
          pressed={!s.exactReplace && s.fillMode === "global"}
          disabled={disabled}
          onClick={change(() => {
            s.setExactReplace(false);
            s.setFillMode("global");
          })}
        />
        <RailButton label={t("exactReplace")} title={t("exactReplaceHelp")} pressed={s.exactReplace} disabled={disabled} onClick={change(() => s.setExactReplace(true))} />
      </div>,
    );
    if (!s.exactReplace) sections.push(help("fillScopeHint"));
  }

  if (tool === "select" && s.selectionTool !== "rectangle") {
    sections.push(help(s.selectionTool === "wand" ? "wandHelp" : "lassoHelp"));
  } else if (tool === "select" || (sections.length === 0 && tool !== "eyedropper" && !(tool === "move" && s.moveWhole))) {
    sections.push(help("brushOptionsInactive"));
  }

  return (
    <aside className="brush-rail" role="toolbar" aria-orientation="vertical" aria-label={t("brushOptions")}>
      {sections}
    </aside>
  );
}
