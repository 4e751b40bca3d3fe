/**
 * Test-only page for the browser tests of the timeline and layer panels: the
 * whole editor root on a document with readable ids ("f0", "f1", … and "l0",
 * "l1", …), replaced from outside through `window.harness`. Served by the
 * development server; never built.
 */
import { useState } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { App } from "../../App";
import { setupI18n } from "../../../i18n";
import { EditorEngine } from "../../../model/engine";
import { testProject } from "../../../model/engine-fixtures";
import "../../../styles/app.css";

setupI18n("en");
localStorage.clear();

let current = { engine: new EditorEngine(testProject(5, 1, 16, 16)), key: 0 };
let show: (state: typeof current) => void = () => undefined;

function Harness() {
  const [state, setState] = useState(current);
  show = (next) => {
    current = next;
    setState(next);
  };
  return <App key={state.key} engine={state.engine} />;
}

const harness = {
  get engine() {
    return current.engine;
  },
  /**
   * A fresh editor on a document of that many frames and layers, with unnamed
   * layers and the top layer current. Rendered before this returns: a test's
   * next query must never find (and measure) the old root's elements.
   */
  reset(frames: number, layers = 1, size = 16) {
    const document = testProject(frames, layers, size, size);
    for (const layer of document.layers) layer.name = "";
    const engine = new EditorEngine(document);
    engine.selectLayer(layers - 1);
    flushSync(() => show({ engine, key: current.key + 1 }));
  },
  order(): string[] {
    return current.engine.document.frames.map((frame) => frame.id);
  },
  selected(): number[] {
    return current.engine.selectedFrameIndices.map((index) => index + 1);
  },
};

(window as unknown as { harness: typeof harness }).harness = harness;

createRoot(document.getElementById("root")!).render(<Harness />);
