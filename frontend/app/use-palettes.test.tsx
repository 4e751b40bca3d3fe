// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { DEFAULT_TOOL_STATE, useToolStore } from "../canvas/tool-store";
import { setLanguage, setupI18n } from "../i18n";
import { createProject } from "../model/document";
import { EditorEngine } from "../model/engine";
import { withoutCanvasContext } from "../panels/panel-test-helpers";
import { DEFAULT_PALETTE_COLORS, PALETTE_STORAGE_KEY, parsePaletteLibrary } from "../panels/palette-library";
import { App } from "./App";

beforeAll(() => {
  setupI18n("en");
  withoutCanvasContext();
});
beforeEach(async () => {
  localStorage.clear();
  useToolStore.setState({ ...DEFAULT_TOOL_STATE });
  await setLanguage("en");
});
afterEach(cleanup);

/** An untitled 4 × 4 document whose top row is white and whose first pixel below it is red. */
function scene(): EditorEngine {
  const document = createProject(4, 4);
  const cel = document.frames[0].cels[0];
  cel.fill(0xffffffff, 0, 4);
  cel[4] = 0xff0000ff;
  return new EditorEngine(document);
}

const inspector = () => within(document.querySelector<HTMLElement>(".inspector")!);
const status = () => document.querySelector(".status-text")!.textContent;

describe("palettes in the editor root", () => {
  it("shows the default palette first in the inspector; a swatch becomes the active slot's colour", () => {
    render(<App engine={scene()} />);
    const panel = document.querySelector(".inspector > .palette-panel");
    expect(panel).not.toBeNull();
    expect(panel!.nextElementSibling?.classList.contains("layers-panel")).toBe(true);
    expect(panel!.querySelectorAll(".swatch")).toHaveLength(20);
    fireEvent.click(inspector().getByRole("button", { name: "#5f9ee9" }));
    expect(useToolStore.getState()).toMatchObject({ color: "#5f9ee9", colorAlpha: 255 });
    useToolStore.getState().setActiveColorSlot("secondary");
    fireEvent.click(inspector().getByRole("button", { name: "#f7d479" }));
    expect(useToolStore.getState()).toMatchObject({ color: "#5f9ee9", secondaryColor: "#f7d479", secondaryAlpha: 255 });
  });

  it("adds the active colour to the stored library", () => {
    render(<App engine={scene()} />);
    act(() => useToolStore.getState().setColor("#010203"));
    fireEvent.click(inspector().getByRole("button", { name: "Add current color" }));
    expect(parsePaletteLibrary(localStorage.getItem(PALETTE_STORAGE_KEY)!).palettes[0].colors).toEqual([...DEFAULT_PALETTE_COLORS, "#010203"]);
    expect(inspector().getByRole("button", { name: "Add current color" })).toHaveProperty("disabled", true);
  });

  it("replaces a colour as one undoable step, takes the new colour and reports it", () => {
    const engine = scene();
    render(<App engine={engine} />);
    act(() => useToolStore.getState().setColor("#ffffff"));
    fireEvent.click(inspector().getByRole("button", { name: "Replace colors" }));
    fireEvent.click(screen.getByRole("button", { name: "Replace" }));
    expect(document.querySelector(".replace-modal")).toBeNull();
    expect([...engine.pixels.slice(0, 5)]).toEqual([0x17191eff, 0x17191eff, 0x17191eff, 0x17191eff, 0xff0000ff]);
    expect(useToolStore.getState().color).toBe("#17191e");
    expect(status()).toBe("Unsaved changes");
    act(() => engine.undo());
    expect(engine.pixels[0]).toBe(0xffffffff);
  });

  it("extracts the current frame into a new palette named for an untitled document", async () => {
    render(<App engine={scene()} />);
    fireEvent.click(inspector().getByRole("button", { name: "Manage palettes" }));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Extract from current frame" })));
    expect(document.querySelector(".palette-feedback")?.textContent).toBe("Palette extracted.");
    fireEvent.click(screen.getByRole("button", { name: "Save palettes" }));
    const stored = parsePaletteLibrary(localStorage.getItem(PALETTE_STORAGE_KEY)!);
    expect(stored.palettes[1]).toMatchObject({ name: "Untitled palette", colors: ["#ffffff", "#ff0000"] });
    expect(stored.activeId).toBe(stored.palettes[1].id);
    expect(document.querySelectorAll(".inspector .palette-panel .swatch")).toHaveLength(2);
  });

  it("follows another window's save of the library", () => {
    render(<App engine={scene()} />);
    const other = { version: 1, activeId: "x", palettes: [{ id: "x", name: "Other", colors: ["#123456"] }] };
    localStorage.setItem(PALETTE_STORAGE_KEY, JSON.stringify(other));
    act(() => {
      window.dispatchEvent(new StorageEvent("storage", { key: PALETTE_STORAGE_KEY }));
    });
    expect(document.querySelectorAll(".inspector .palette-panel .swatch")).toHaveLength(1);
  });
});
