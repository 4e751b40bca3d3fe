import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { setupI18n } from "../i18n";
import "../styles/app.css";
import { App } from "./App";
import { editorEngine } from "./editor";
import { recoveryStore } from "../files/recovery-store";

setupI18n();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App engine={editorEngine} recoveryStore={recoveryStore} />
  </StrictMode>,
);
