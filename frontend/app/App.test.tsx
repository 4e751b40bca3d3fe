// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { i18n, setLanguage, setupI18n } from "../i18n";
import { EditorEngine } from "../model/engine";
import { withoutCanvasContext } from "../panels/panel-test-helpers";
import { App } from "./App";
import { SHORTCUT_COMMANDS, type ShortcutCommand } from "../keys/shortcuts";
import { useToolStore } from "../canvas/tool-store";


beforeAll(() => {
  setupI18n("en");
  withoutCanvasContext();
  // jsdom lays nothing out; every element counts as rendered, so the focus can return to it.
  Element.prototype.getClientRects = function () {
    return [{}] as unknown as DOMRectList;
  };
});
beforeEach(async () => {
  localStorage.clear();
  await setLanguage("en");
});
afterEach(cleanup);

function renderApp() {
  const engine = new EditorEngine();
  const view = render(<App engine={engine} />);
  return { engine, view };
}

describe("App", () => {
  it("lays out the frame with a clean untitled document", () => {
    renderApp();
    expect(document.title).toBe("Untitled — vintra");
    expect(document.querySelector(".status-bar")?.textContent).toContain("Ready");
    expect(document.querySelector(".document-size")?.textContent).toBe("32 × 32 px");
    for (const region of [".app-header", ".tool-rail", ".editor-main", ".canvas-stage", ".timeline", ".inspector", ".status-bar"]) {
      expect(document.querySelector(region), region).not.toBeNull();
    }
    expect(screen.getByRole("button", { name: "Undo (Ctrl+Z)" })).toHaveProperty("disabled", true);
  });

  it("marks unsaved changes in the title and status, and undo makes the document clean again", () => {
    const { engine } = renderApp();
    act(() => engine.addLayer());
    expect(document.title).toBe("• Untitled — vintra");
    expect(document.querySelector(".status-bar")?.textContent).toContain("Unsaved changes");
    expect(document.querySelector(".status-dot")?.classList.contains("modified")).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "Undo (Ctrl+Z)" }));
    expect(engine.dirty).toBe(false);
    expect(document.title).toBe("Untitled — vintra");
  });

  it("switches the interface language with the language button", async () => {
    renderApp();
    const button = screen.getByRole("button", { name: "Switch language" });
    expect(button.textContent).toBe("EN");
    await act(async () => fireEvent.click(button));
    expect(screen.getByRole("button", { name: "切换语言" }).textContent).toBe("中文");
    expect(document.title).toBe("未命名作品 — vintra");
    expect(localStorage.getItem("kadro.language")).toBe("zh-CN");
  });

  it("collapses and expands the inspector through the stored layout", () => {
    renderApp();
    fireEvent.click(screen.getByRole("button", { name: "Collapse right panel" }));
    expect(document.querySelector(".inspector")).toBeNull();
    expect(JSON.parse(localStorage.getItem("kadro.workspace.v1")!).layout.inspectorVisible).toBe(false);
    fireEvent.click(screen.getByRole("button", { name: "Expand right panel" }));
    expect(document.querySelector(".inspector")).not.toBeNull();
  });

  it("saves the workspace dialog and shows a conflict with another window's change", () => {
    renderApp();
    fireEvent.click(screen.getByRole("button", { name: "Workspace layout" }));
    const height = screen.getByLabelText("Timeline height (148–360 px)");
    fireEvent.change(height, { target: { value: "300" } });
    localStorage.setItem("kadro.workspace.v1", '{"version":1,"layout":{"inspectorWidth":null,"timelineHeight":150,"inspectorVisible":true,"timelineVisible":true}}');
    fireEvent.click(screen.getByRole("button", { name: "Apply and save" }));
    expect(document.querySelector(".workspace-modal .error-message")?.textContent).toBe(
      "Another window changed the layout. Reopen layout settings before editing.",
    );
    expect(JSON.parse(localStorage.getItem("kadro.workspace.v1")!).layout.timelineHeight).toBe(150);
  });

  it("opens the export dialog from the header's export button and closes it on Cancel", () => {
    renderApp();
    fireEvent.click(document.querySelector<HTMLButtonElement>(".app-header .export-button")!);
    expect(document.querySelector("dialog.export-modal")).not.toBeNull();
    expect(screen.getByRole("combobox", { name: "Format" }).textContent).toBe("Current frame (PNG)");
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(document.querySelector("dialog.export-modal")).toBeNull();
  });

  it("offers the animation imports only inside the desktop app", () => {
    renderApp();
    fireEvent.click(screen.getByRole("button", { name: "Import assets" }));
    const sources = [...document.querySelectorAll<HTMLButtonElement>(".import-sources button")];
    expect(sources.map((button) => [button.querySelector("strong")!.textContent, button.disabled])).toEqual([
      ["vintra project", false],
      ["Image to pixel art", false],
      ["Import PNG", false],
      ["PNG + JSON bundle", true],
      ["GIF animation (.gif)", true],
    ]);
    expect(document.querySelector("dialog.import-assets-modal")!.textContent).toContain(
      "Exchange project and GIF import require the desktop app.",
    );
  });

  it("shows a stored layout's load warning above the canvas", () => {
    localStorage.setItem("kadro.workspace.v1", '{"version":2}');
    renderApp();
    expect(document.querySelector(".workspace-notice")?.textContent).toBe("Cannot read layout; using defaults. Apply settings to replace invalid data.");
  });

  it("shows the default chords, and the palette keys' hint, with nothing stored", () => {
    renderApp();
    expect(document.querySelector(".keyboard-hint")!.textContent).toBe("Space/Middle drag to pan · Wheel zoom · F Fit · P Play · Ctrl+S Save");
    expect(document.querySelector(".canvas-footnote")!.textContent).toBe("Space or middle-drag to pan · Wheel to zoom · F to fit");
    expect(document.querySelector(".palette-keys")!.textContent).toBe("Keys: , . 1–9");
    expect(document.querySelector(".palette-panel-grid")!.getAttribute("aria-description")).toBe(i18n.t("paletteKeyboardHelp"));
  });

  it("lists size, zoom and mode in the navigator, the zoom following the view", () => {
    renderApp();
    const rows = () => [...document.querySelectorAll(".navigator dd")].map((row) => row.textContent);
    act(() => useToolStore.getState().setView({ zoom: 12 }));
    expect(rows()).toEqual(["32 × 32 px", "1200%", "RGBA · 8 bit"]);
    act(() => useToolStore.getState().setView({ zoom: 0.5 }));
    expect(rows()[1]).toBe("50%");
  });

  it("takes every chord it shows from the user's bindings", () => {
    // 39 chords no command has by default: Shift with each letter, digit, bracket and comma.
    const keys = [..."ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789[],"];
    const bindings = Object.fromEntries(SHORTCUT_COMMANDS.map((command, i) => [command, `Shift+${keys[i]}`]));
    localStorage.setItem("kadro.shortcuts.v1", JSON.stringify({ version: 1, bindings }));
    const { engine } = renderApp();
    act(() => engine.setSelection({ x: 0, y: 0, width: 4, height: 4 }));
    const shown = (command: ShortcutCommand) => `(${bindings[command]})`;
    const labelled = (selector: string) => document.querySelector(selector)!.getAttribute("aria-label") ?? document.querySelector(selector)!.getAttribute("title");
    const expectations: Array<[string, ShortcutCommand]> = [
      ['.tool-rail [data-tool="pencil"]', "pencil"],
      ['.tool-rail [data-tool="move"]', "move"],
      [".tool-rail .color-pair.compact [aria-label^='Swap']", "swapColors"],
      ['.selection-bar [data-action="selectAll"]', "selectAll"],
      ['.selection-bar [data-action="paste"]', "paste"],
    ];
    for (const [selector, command] of expectations) expect(labelled(selector)?.endsWith(` ${shown(command)}`), selector).toBe(true);
    expect(screen.getByRole("button", { name: `Undo ${shown("undo")}` })).toBeTruthy();
    expect(screen.getByRole("button", { name: `Save as ${shown("saveAs")}` })).toBeTruthy();
    expect(screen.getByRole("button", { name: `Fit canvas ${shown("fitCanvas")}` })).toBeTruthy();
    expect(document.querySelector(".deselect-button")!.getAttribute("title")).toBe(`Deselect (Esc / ${bindings.deselect})`);
    expect(document.querySelector(".keyboard-hint")!.textContent).toBe(`Space/Middle drag to pan · Wheel zoom · ${bindings.fitCanvas} Fit · ${bindings.play} Play · ${bindings.save} Save`);
    expect(document.querySelector(".canvas-footnote")!.textContent).toBe(`Space or middle-drag to pan · Wheel to zoom · ${bindings.fitCanvas} to fit`);
    expect(document.querySelector(".brush-rail .rail-help")!.textContent).toBe(`Brush size · ${bindings.brushSmaller} smaller · ${bindings.brushLarger} larger`);
    // No default chord survives anywhere (the timeline names its own fixed keys), and the palette hint that names the default keys is gone.
    const texts = [...document.querySelectorAll("[title], [aria-label]")]
      .flatMap((element) => [element.getAttribute("title"), element.getAttribute("aria-label")])
      .filter((text) => text !== i18n.t("frameSelectionHelp"));
    texts.push(document.body.textContent);
    expect(texts.filter((text) => text && /Ctrl\+|\((?:[A-Z0-9]|\[|\]|,|\.)\)/.test(text))).toEqual([]);
    expect(document.querySelector(".palette-keys")).toBeNull();
  });

  it("opens the canvas dialogs from the selection bar and the canvas toolbar, one at a time", () => {
    renderApp();
    const dialogs: Array<[string, string]> = [
      ['.selection-bar [data-action="canvasTransform"]', "dialog.transform-modal"],
      ['.selection-bar [data-action="cloneToFrames"]', "dialog.cel-modal"],
      ['.selection-bar [data-action="centerContent"]', "dialog.cel-modal"],
      [".canvas-toolbar .resize-canvas-button", "dialog.resize-modal"],
    ];
    for (const [button, dialog] of dialogs) {
      const control = document.querySelector<HTMLButtonElement>(button)!;
      expect(control.disabled, button).toBe(false);
      fireEvent.click(control);
      expect(document.querySelectorAll("dialog.modal"), button).toHaveLength(1);
      expect(document.querySelector(dialog), button).not.toBeNull();
      expect(screen.getByRole("button", { name: "Canvas size & scale" })).toHaveProperty("disabled", true);
      fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
      expect(document.querySelector("dialog.modal")).toBeNull();
    }
  });

  it("counts the onion settings as an open dialog: panels locked, focus back on its button", async () => {
    renderApp();
    const onionButton = screen.getByRole("button", { name: "Onion skin settings" });
    onionButton.focus();
    fireEvent.click(onionButton);
    expect(document.querySelector(".onion-modal")).not.toBeNull();
    expect([...document.querySelectorAll(".workspace-splitter")].map((splitter) => splitter.getAttribute("aria-disabled"))).toEqual(["true", "true"]);
    expect(screen.getByRole("button", { name: "Collapse right panel" })).toHaveProperty("disabled", true);
    expect(onionButton).toHaveProperty("disabled", true);
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    await act(() => new Promise((resolve) => requestAnimationFrame(() => resolve(undefined))));
    expect(document.querySelector(".onion-modal")).toBeNull();
    expect([...document.querySelectorAll(".workspace-splitter")].map((splitter) => splitter.getAttribute("aria-disabled"))).toEqual(["false", "false"]);
    expect(document.activeElement).toBe(onionButton);
  });

  it("applying onion settings turns the onion skin on", () => {
    renderApp();
    fireEvent.click(screen.getByRole("button", { name: "Onion skin settings" }));
    fireEvent.click(screen.getByRole("button", { name: "Apply" }));
    expect(screen.getByRole("button", { name: "Onion skin" }).getAttribute("aria-pressed")).toBe("true");
  });

  it("lays out the appearance and shortcut dialogs once, unseen, after the first frame, and leaves nothing behind", async () => {
    const shown = vi.fn();
    const showModal = HTMLDialogElement.prototype.showModal;
    HTMLDialogElement.prototype.showModal = shown;
    const prerendered: string[] = [];
    const observer = new MutationObserver((records) => {
      // Read when the records arrive: the dialogs are gone from the page by then.
      for (const record of records) {
        for (const node of record.addedNodes) {
          if (node instanceof HTMLDialogElement) prerendered.push(`${node.className} open=${node.open} hidden=${(record.target as HTMLElement).style.visibility}`);
        }
      }
    });
    try {
      const bodyBefore = document.body.children.length;
      renderApp();
      observer.observe(document.body, { childList: true, subtree: true });
      await vi.waitFor(() => expect(prerendered).toHaveLength(2), { timeout: 10_000 });
      expect(prerendered).toEqual(["modal appearance-modal open=true hidden=hidden", "modal shortcut-modal open=true hidden=hidden"]);
      expect(shown).not.toHaveBeenCalled();
      expect(document.querySelectorAll("dialog")).toHaveLength(0);
      expect(document.body.children.length).toBe(bodyBefore + 1);
      // Opening for real afterwards shows the dialog modal as ever.
      fireEvent.click(screen.getByRole("button", { name: "Keyboard shortcuts" }));
      expect(shown).toHaveBeenCalledTimes(1);
      expect(document.querySelector("dialog.shortcut-modal")).not.toBeNull();
    } finally {
      observer.disconnect();
      HTMLDialogElement.prototype.showModal = showModal;
    }
  });
});
