import { StrictMode, useLayoutEffect } from "react";
import { createRoot } from "react-dom/client";
import { setupI18n } from "../i18n";
import "../styles/app.css";
import { App } from "./App";
import { editorEngine } from "./editor";
import { recoveryStore } from "../files/recovery-store";

// Marks on the page's timeline for the start-up benchmark: the modules have
// run, the editor's first render is in the document, its first frame is painted.
performance.mark("vintra:modules-run");
setupI18n();

// Held until its message arrives: an unreferenced channel may be collected first.
const afterFrame = new MessageChannel();
afterFrame.port1.onmessage = () => {
  performance.mark("vintra:first-frame");
  afterFrame.port1.close();
};

function FirstFrameMark() {
  useLayoutEffect(() => {
    if (performance.getEntriesByName("vintra:rendered").length > 0) return;
    performance.mark("vintra:rendered");
    requestAnimationFrame(() => afterFrame.port2.postMessage(0));
  }, []);
  return null;
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App engine={editorEngine} recoveryStore={recoveryStore} />
    <FirstFrameMark />
  </StrictMode>,
);
