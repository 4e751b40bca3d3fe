/**
 * Test-only page for the browser tests and benchmarks: the editable canvas in
 * its viewport with the selection bar and a text field, driven from outside
 * through `window.harness`. Served by the development server; never built.
 */
import { StrictMode, useState } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { setupI18n } from "../../i18n";
import "../../styles/app.css";
import { EditorEngine } from "../../model/engine";
import { createProject } from "../../model/document";
import { CanvasViewport } from "../../canvas/CanvasViewport";
import { PixelCanvas } from "../../canvas/PixelCanvas";
import { SelectionActionBar } from "../../canvas/SelectionActionBar";
import { DEFAULT_TOOL_STATE, useToolStore } from "../../canvas/tool-store";
import type { OnionSettings } from "../../canvas/overlays";
import { DEFAULT_ONION } from "../../canvas/overlays";
import { DEFAULT_SHORTCUTS } from "../../keys/shortcuts";

setupI18n("en");

interface HarnessState {
  engine: EditorEngine;
  onion: OnionSettings;
  key: number;
}

let setState: (state: HarnessState) => void = () => undefined;
let current: HarnessState = { engine: new EditorEngine(createProject(16, 16)), onion: { ...DEFAULT_ONION }, key: 0 };

function Harness() {
  const [state, set] = useState(current);
  setState = (next) => {
    current = next;
    set(next);
  };
  const { engine } = state;
  return (
    <div key={state.key}>
      <input className="harness-text" aria-label="name" />
      <SelectionActionBar engine={engine} shortcuts={DEFAULT_SHORTCUTS} disabled={false} edit={(change) => change()} onCelOperation={() => undefined} onTransform={() => undefined} />
      <div className="harness-viewport">
        <CanvasViewport width={engine.document.width} height={engine.document.height} epoch={engine.documentEpoch} busy={false}>
          <PixelCanvas engine={engine} onionSettings={state.onion} />
        </CanvasViewport>
      </div>
    </div>
  );
}

const harness = {
  get engine() {
    return current.engine;
  },
  store: useToolStore,
  /**
   * A fresh engine on a width x height document with the given layers and
   * frames, view reset to `zoom`; rendered before this returns, so no query
   * finds the old canvas.
   */
  reset(width: number, height: number, options: { layers?: number; frames?: number; zoom?: number; onion?: OnionSettings } = {}) {
    const engine = new EditorEngine(createProject(width, height));
    for (let i = 1; i < (options.layers ?? 1); i++) engine.addLayer();
    for (let i = 1; i < (options.frames ?? 1); i++) engine.addFrame();
    engine.setCurrent(0, 0);
    engine.undoStack.length = 0;
    engine.markSaved(engine.committedStateId);
    useToolStore.setState({ ...DEFAULT_TOOL_STATE, canvasScope: { frames: "current", layers: "current" }, zoom: options.zoom ?? 12 });
    flushSync(() => setState({ engine, onion: options.onion ?? { ...DEFAULT_ONION }, key: current.key + 1 }));
  },
  /** The surface's RGBA at a bitmap pixel, as eight hex digits. */
  surfacePixel(x: number, y: number): string {
    const canvas = document.querySelector<HTMLCanvasElement>(".pixel-canvas")!;
    const data = canvas.getContext("2d")!.getImageData(x, y, 1, 1).data;
    return Array.from(data, (v) => v.toString(16).padStart(2, "0")).join("");
  },
};

(window as unknown as { harness: typeof harness }).harness = harness;

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <Harness />
  </StrictMode>,
);
