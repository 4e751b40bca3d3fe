// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { setLanguage, setupI18n } from "../i18n";
import { EditorEngine } from "../model/engine";
import { App } from "./App";

beforeAll(() => {
  setupI18n("en");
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
    expect(screen.getByRole("button", { name: "Undo" })).toHaveProperty("disabled", true);
  });

  it("marks unsaved changes in the title and status, and undo makes the document clean again", () => {
    const { engine } = renderApp();
    act(() => engine.addLayer());
    expect(document.title).toBe("• Untitled — vintra");
    expect(document.querySelector(".status-bar")?.textContent).toContain("Unsaved changes");
    expect(document.querySelector(".status-dot")?.classList.contains("modified")).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "Undo" }));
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

  it("shows a stored layout's load warning above the canvas", () => {
    localStorage.setItem("kadro.workspace.v1", '{"version":2}');
    renderApp();
    expect(document.querySelector(".workspace-notice")?.textContent).toBe("Cannot read layout; using defaults. Apply settings to replace invalid data.");
  });
});
