import { createRoot } from "react-dom/client";

function PreviewApp() {
  return <main className="preview-root">vintra</main>;
}

createRoot(document.getElementById("root")!).render(<PreviewApp />);
