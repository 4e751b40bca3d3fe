// @vitest-environment jsdom
import { cleanup, render } from "@testing-library/react";
import { afterEach, beforeAll, expect, it, vi } from "vitest";
import { setupI18n } from "../i18n";
import { SystemClipboardDialog } from "./SystemClipboardDialog";

beforeAll(() => setupI18n("en"));
afterEach(cleanup);

it("names the user's clipboard chords in its key help", () => {
  const chords = { copyImage: "Ctrl+Shift+1", pasteImage: "Ctrl+Shift+V", copy: "Ctrl+C", paste: "Shift+P" };
  render(<SystemClipboardDialog hasSelection={false} chords={chords} onCopy={vi.fn()} onPaste={vi.fn()} onClose={vi.fn()} />);
  expect(document.querySelector(".clipboard-modal")!.textContent).toContain(
    "Ctrl+Shift+1 copies the composited selection, or the full frame without a selection. Ctrl+Shift+V pastes a system image. Ctrl+C / Shift+P use the editor’s current-layer clipboard.",
  );
});
