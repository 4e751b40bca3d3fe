import { createRoot } from "react-dom/client";
import { setupI18n } from "../i18n";
import "../styles/app.css";

setupI18n();

function PreviewApp() {
  return <main className="preview-root" />;
}

createRoot(document.getElementById("root")!).render(<PreviewApp />);
