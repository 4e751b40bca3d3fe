// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { DEFAULT_TOOL_STATE, useToolStore } from "../canvas/tool-store";
import { setupI18n } from "../i18n";
import { GradientPanel } from "./GradientPanel";
import { PaletteColorGrid } from "./PaletteColorGrid";
import { PalettePanel, type PalettePanelProps } from "./PalettePanel";
import { createDefaultPaletteLibrary, type PaletteLibrary } from "./palette-library";

/** jsdom has no layout: lay swatches out in rows of `COLUMNS` through their offsetTop. */
const COLUMNS = 4;
const offsetTop = Object.getOwnPropertyDescriptor(HTMLElement.prototype, "offsetTop");
beforeAll(() => {
  setupI18n("en");
  Object.defineProperty(HTMLElement.prototype, "offsetTop", {
    configurable: true,
    get(this: HTMLElement) {
      const index = Number(this.dataset.index ?? 0);
      return Math.floor(index / COLUMNS) * 26;
    },
  });
});
afterAll(() => {
  if (offsetTop) Object.defineProperty(HTMLElement.prototype, "offsetTop", offsetTop);
});
beforeEach(() => {
  useToolStore.setState({ ...DEFAULT_TOOL_STATE, color: "#a9e675", colorAlpha: 255, secondaryColor: "#17191e", secondaryAlpha: 0, activeColorSlot: "primary" });
});
afterEach(cleanup);

const COLORS = ["#000000", "#111111", "#222222", "#333333", "#444444", "#555555", "#666666", "#777777", "#888888", "#999999"];
const swatch = (index: number) => document.querySelector<HTMLButtonElement>(`.swatch[data-index="${index}"]`)!;

describe("PaletteColorGrid", () => {
  function grid(selected: number, options: { onSecondary?: (index: number) => void; disabled?: boolean; editing?: boolean } = {}) {
    const onPick = vi.fn();
    const view = render(<PaletteColorGrid colors={COLORS} selected={selected} onPick={onPick} {...options} />);
    return { onPick, view };
  }

  it("names, presses and reaches with Tab only the selected swatch", () => {
    grid(2, { onSecondary: () => undefined });
    expect(screen.getByRole("group", { name: "Palette colors" })).toBeTruthy();
    expect(swatch(2).getAttribute("aria-pressed")).toBe("true");
    expect(swatch(2).classList.contains("selected")).toBe(true);
    expect([...document.querySelectorAll(".swatch")].map((button) => (button as HTMLElement).tabIndex)).toEqual([-1, -1, 0, -1, -1, -1, -1, -1, -1, -1]);
    expect(swatch(0).getAttribute("aria-label")).toBe("#000000");
    expect(swatch(0).title).toBe("#000000 · Right-click sets the background color");
  });

  it("makes the first swatch reachable when nothing is selected, and labels swatches for editing", () => {
    grid(-1, { editing: true });
    expect(swatch(0).tabIndex).toBe(0);
    expect(swatch(0).getAttribute("aria-label")).toBe("Edit color #000000");
    expect(swatch(0).title).toBe("#000000");
  });

  it.each<[number, string, { ctrlKey?: boolean }, number]>([
    [5, "ArrowLeft", {}, 4],
    [5, "ArrowRight", {}, 6],
    [5, "ArrowUp", {}, 1],
    [5, "ArrowDown", {}, 9],
    [9, "ArrowDown", {}, 9],
    [0, "ArrowLeft", {}, 0],
    [5, "Home", {}, 4],
    [5, "End", {}, 7],
    [9, "End", {}, 9],
    [5, "Home", { ctrlKey: true }, 0],
    [5, "End", { ctrlKey: true }, 9],
  ])("from %i, %s %j picks %i and moves the focus", (from, key, modifiers, to) => {
    const { onPick } = grid(from);
    swatch(from).focus();
    const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...modifiers });
    const windowSaw = vi.fn();
    window.addEventListener("keydown", windowSaw);
    swatch(from).dispatchEvent(event);
    window.removeEventListener("keydown", windowSaw);
    expect(onPick).toHaveBeenCalledWith(to);
    expect(event.defaultPrevented).toBe(true);
    expect(windowSaw).not.toHaveBeenCalled();
    expect(document.activeElement).toBe(swatch(to));
  });

  it("leaves Ctrl with other keys, Alt, composition and a disabled grid alone", () => {
    const { onPick, view } = grid(5);
    fireEvent.keyDown(swatch(5), { key: "ArrowRight", ctrlKey: true });
    fireEvent.keyDown(swatch(5), { key: "ArrowRight", altKey: true });
    fireEvent.keyDown(swatch(5), { key: "ArrowRight", isComposing: true });
    fireEvent.keyDown(swatch(5), { key: "x" });
    view.rerender(<PaletteColorGrid colors={COLORS} selected={5} onPick={onPick} disabled />);
    fireEvent.keyDown(swatch(5), { key: "ArrowRight" });
    expect(onPick).not.toHaveBeenCalled();
  });

  it("sends Shift+Enter, Shift+Space and right clicks to onSecondary when given", () => {
    const onSecondary = vi.fn();
    const { onPick } = grid(1, { onSecondary });
    fireEvent.keyDown(swatch(1), { key: "Enter", shiftKey: true });
    fireEvent.keyDown(swatch(1), { key: " ", shiftKey: true });
    const menu = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
    swatch(3).dispatchEvent(menu);
    expect(onSecondary.mock.calls).toEqual([[1], [1], [3]]);
    expect(menu.defaultPrevented).toBe(true);
    fireEvent.click(swatch(3));
    expect(onPick).toHaveBeenCalledWith(3);
  });

  it("does nothing on Shift+Enter and keeps the context menu without onSecondary", () => {
    const { onPick } = grid(1);
    fireEvent.keyDown(swatch(1), { key: "Enter", shiftKey: true });
    const menu = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
    swatch(3).dispatchEvent(menu);
    expect(onPick).not.toHaveBeenCalled();
    expect(menu.defaultPrevented).toBe(false);
  });

  it("moves the focus along when the selection changes while it is inside the grid", () => {
    const { onPick, view } = grid(1);
    swatch(1).focus();
    view.rerender(<PaletteColorGrid colors={COLORS} selected={6} onPick={onPick} />);
    expect(document.activeElement).toBe(swatch(6));
  });
});

function library(colors: string[] = COLORS): PaletteLibrary {
  const fresh = createDefaultPaletteLibrary();
  fresh.palettes.push({ id: "p2", name: "Mine", colors });
  fresh.activeId = "p2";
  return fresh;
}

function panel(props: Partial<PalettePanelProps> = {}) {
  const handlers = {
    onColor: vi.fn(),
    onSelect: vi.fn(),
    onAdd: vi.fn(),
    onManage: vi.fn(),
    onReplace: vi.fn(),
  };
  const all: PalettePanelProps = {
    library: library(),
    color: "#a9e675",
    disabled: false,
    error: false,
    swapLabel: "Swap (X)",
    resetLabel: "Reset (D)",
    ...handlers,
    ...props,
  };
  render(<PalettePanel {...all} />);
  return handlers;
}

const addButton = () => screen.getByRole("button", { name: "Add current color" }) as HTMLButtonElement;

describe("PalettePanel", () => {
  it("shows the active palette with its count and the palette choice by display name", () => {
    panel();
    expect(document.querySelector(".palette-count")?.textContent).toBe("10");
    const options = [...document.querySelectorAll<HTMLOptionElement>(".palette-select select option")].map((option) => option.textContent);
    expect(options).toEqual(["Default palette", "Mine"]);
    expect(document.querySelectorAll(".palette-panel-grid .swatch")).toHaveLength(10);
  });

  it("picks a swatch as the active colour and sets the secondary colour with a right click", () => {
    const { onColor } = panel();
    fireEvent.click(swatch(3));
    expect(onColor).toHaveBeenCalledWith("#333333");
    fireEvent.contextMenu(swatch(4));
    expect(useToolStore.getState()).toMatchObject({ secondaryColor: "#444444", secondaryAlpha: 255 });
    fireEvent.keyDown(swatch(0), { key: "Enter", shiftKey: true });
    expect(useToolStore.getState().secondaryColor).toBe("#000000");
  });

  it("selects the swatch of the active colour, in any letter case", () => {
    panel({ color: "#AAAAAA", library: library([...COLORS, "#aaaaaa"]) });
    expect(swatch(10).getAttribute("aria-pressed")).toBe("true");
  });

  it("passes the picker's colour and shows it in upper case for the active slot", () => {
    useToolStore.setState({ activeColorSlot: "secondary" });
    const { onColor } = panel({ color: "#17191e" });
    const picker = document.querySelector<HTMLInputElement>(".color-picker input[type='color']")!;
    expect(picker.value).toBe("#17191e");
    expect(document.querySelector(".color-picker")?.textContent).toBe("Background color#17191EHEX");
    fireEvent.input(picker, { target: { value: "#123456" } });
    expect(onColor).toHaveBeenCalledWith("#123456");
  });

  it.each<[string, Partial<PalettePanelProps>, number, boolean]>([
    ["an opaque new colour", {}, 255, true],
    ["a translucent colour", {}, 254, false],
    ["a colour already in the palette", { color: "#111111" }, 255, false],
    ["a full palette", { library: library(Array.from({ length: 256 }, (_, i) => "#0000" + i.toString(16).padStart(2, "0"))) }, 255, false],
    ["a busy root", { disabled: true }, 255, false],
  ])("offers adding for %s", (_, props, alpha, enabled) => {
    useToolStore.setState({ colorAlpha: alpha });
    const { onAdd } = panel(props);
    expect(addButton().disabled).toBe(!enabled);
    expect(addButton().title).toBe(alpha < 255 ? "Palettes store opaque RGB colors only. Raise the opacity to 100% to add this color." : "Add current color");
    fireEvent.click(addButton());
    expect(onAdd).toHaveBeenCalledTimes(enabled ? 1 : 0);
  });

  it("toggles transparency, shows the opacity in percent and explains a transparent colour", () => {
    panel();
    const toggle = screen.getByRole("button", { name: "Transparent color" });
    const slider = screen.getByRole("slider", { name: "Color opacity" }) as HTMLInputElement;
    expect(toggle.title).toBe("Toggle full transparency for the active color");
    expect(slider.getAttribute("aria-valuetext")).toBe("100%");
    expect(screen.queryByText(/painting with it erases/)).toBeNull();
    fireEvent.click(toggle);
    expect(useToolStore.getState().colorAlpha).toBe(0);
    expect(toggle.getAttribute("aria-pressed")).toBe("true");
    expect(screen.getByText(/painting with it erases/)).toBeTruthy();
    fireEvent.change(slider, { target: { value: "128" } });
    expect(useToolStore.getState().colorAlpha).toBe(128);
    expect(slider.getAttribute("aria-valuetext")).toBe("50%");
    expect(slider.style.getPropertyValue("--range-fill")).toBe(`${(128 / 255) * 100}%`);
    fireEvent.click(toggle);
    expect(useToolStore.getState().colorAlpha).toBe(0);
  });

  it("opens the manager and the replace dialog, chooses palettes and follows disabled", () => {
    const handlers = panel();
    fireEvent.click(screen.getByRole("button", { name: "Manage palettes" }));
    fireEvent.click(screen.getByRole("button", { name: "Replace colors" }));
    fireEvent.change(document.querySelector(".palette-select select")!, { target: { value: "default" } });
    expect(handlers.onManage).toHaveBeenCalledTimes(1);
    expect(handlers.onReplace).toHaveBeenCalledTimes(1);
    expect(handlers.onSelect).toHaveBeenCalledWith("default");
    cleanup();
    panel({ disabled: true });
    for (const button of document.querySelectorAll<HTMLButtonElement>(".palette-panel button")) expect(button.disabled, button.textContent ?? "").toBe(true);
  });

  it("alerts on storage errors and says when the unreadable library is kept aside", () => {
    panel({ error: true });
    expect(screen.getByRole("alert").textContent).toBe("Palettes could not be read or saved on this device; defaults are in use.");
    cleanup();
    panel({ error: true, unreadable: true });
    expect(screen.getByRole("alert").textContent).toContain("kadro-palettes-v1-unreadable");
  });
});

describe("GradientPanel", () => {
  function gradient(colors: string[] = ["#000000"], canCreate = true) {
    const onAppend = vi.fn();
    const onCreate = vi.fn();
    render(<GradientPanel selectedColor="#000000" paintColor="#FFFFFF" colors={colors} canCreate={canCreate} onAppend={onAppend} onCreate={onCreate} />);
    return { onAppend, onCreate };
  }
  const steps = () => screen.getByLabelText("Steps") as HTMLInputElement;
  const appendButton = () => screen.getByRole("button", { name: "Add to palette" }) as HTMLButtonElement;
  const createButton = () => screen.getByRole("button", { name: "Create palette" }) as HTMLButtonElement;

  it("previews the ramp from the selected swatch to the brush colour and appends or creates it", () => {
    const { onAppend, onCreate } = gradient();
    fireEvent.change(steps(), { target: { value: "3" } });
    expect(screen.getByRole("img").getAttribute("aria-label")).toBe("Gradient preview: #000000, #808080, #ffffff");
    expect(screen.getByText("3 steps · 3 distinct colors · 2 new")).toBeTruthy();
    fireEvent.click(appendButton());
    expect(onAppend).toHaveBeenCalledWith(["#000000", "#808080", "#ffffff"]);
    fireEvent.click(createButton());
    expect(onCreate).toHaveBeenCalledWith(["#000000", "#808080", "#ffffff"]);
  });

  it("offers no gradient for steps out of range, empty or fractional", () => {
    gradient();
    for (const value of ["1", "257", "2.5", ""]) {
      fireEvent.change(steps(), { target: { value } });
      expect(screen.getByText("Enter 2–256 steps.")).toBeTruthy();
      expect(appendButton().disabled).toBe(true);
      expect(createButton().disabled).toBe(true);
      expect(screen.queryByRole("img")).toBeNull();
    }
  });

  it("disables appending a gradient that adds nothing, but not creating", () => {
    gradient(["#000000", "#ffffff"]);
    fireEvent.change(steps(), { target: { value: "2" } });
    expect(appendButton().disabled).toBe(true);
    expect(createButton().disabled).toBe(false);
  });

  it("shows the capacity warning when the palette cannot take the colours, and follows canCreate", () => {
    gradient(Array.from({ length: 250 }, (_, i) => "#0000" + i.toString(16).padStart(2, "0")), false);
    fireEvent.change(steps(), { target: { value: "8" } });
    expect(screen.getByText(/cannot hold these colors/)).toBeTruthy();
    expect(appendButton().disabled).toBe(true);
    expect(createButton().disabled).toBe(true);
  });

  it("swaps the ends and takes the current props on demand", () => {
    gradient();
    fireEvent.click(screen.getByRole("button", { name: "Swap start and end" }));
    const codes = [...document.querySelectorAll(".gradient-end code")].map((code) => code.textContent);
    expect(codes).toEqual(["#FFFFFF", "#000000"]);
    fireEvent.change(screen.getByLabelText("Color space", { selector: "select" }), { target: { value: "hsv" } });
    fireEvent.click(screen.getByRole("button", { name: "Use selected swatch" }));
    expect([...document.querySelectorAll(".gradient-end code")].map((code) => code.textContent)).toEqual(["#000000", "#000000"]);
  });
});
