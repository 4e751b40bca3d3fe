import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { setupI18n } from "../i18n";
import "../styles/app.css";
import { PreviewApp } from "./PreviewApp";

setupI18n();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <PreviewApp />
  </StrictMode>,
);
