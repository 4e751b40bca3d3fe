/**
 * Test-only page: the whole editor root around an engine the benchmarks can
 * reach (`window.harness`), to time the canvas inside the real window.
 */
import { createRoot } from "react-dom/client";
import { setupI18n } from "../../../i18n";
import "../../../styles/app.css";
import { App } from "../../App";
import { EditorEngine } from "../../../model/engine";
import { createProject } from "../../../model/document";
import { useToolStore } from "../../../canvas/tool-store";

setupI18n("en");
const params = new URLSearchParams(location.search);
const width = Number(params.get("width") ?? 1024);
const height = Number(params.get("height") ?? 1024);
const engine = new EditorEngine(createProject(width, height));
for (let i = 1; i < Number(params.get("layers") ?? 1); i++) engine.addLayer();
engine.setCurrent(0, 0);
(window as unknown as { harness: unknown }).harness = { engine, store: useToolStore };
createRoot(document.getElementById("root")!).render(<App engine={engine} />);
