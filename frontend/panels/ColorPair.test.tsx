// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { DEFAULT_TOOL_STATE, useToolStore } from "../canvas/tool-store";
import { setupI18n } from "../i18n";
import { ColorPair, slotPaint, slotTooltip } from "./ColorPair";

beforeAll(() => {
  setupI18n("en");
});
beforeEach(() => {
  useToolStore.setState({ ...DEFAULT_TOOL_STATE, color: "#a9e675", colorAlpha: 255, secondaryColor: "#17191e", secondaryAlpha: 128 });
});
afterEach(cleanup);

const primary = () => screen.getByRole("button", { name: "Foreground color" });
const secondary = () => screen.getByRole("button", { name: "Background color" });

describe("ColorPair", () => {
  it("paints each swatch with its colour and alpha and names it in the tooltip", () => {
    render(<ColorPair disabled={false} swapLabel="Swap (X)" />);
    expect(primary().style.getPropertyValue("--slot-color")).toBe("#a9e675ff");
    expect(primary().title).toBe("Foreground color · #A9E675 · 100%");
    expect(secondary().title).toBe("Background color · #17191E · 50%");
    expect(primary().classList.contains("selected")).toBe(true);
    expect(primary().getAttribute("aria-pressed")).toBe("true");
  });

  it("chooses the active slot, swaps and resets", () => {
    render(<ColorPair disabled={false} swapLabel="Swap (X)" />);
    fireEvent.click(secondary());
    expect(useToolStore.getState().activeColorSlot).toBe("secondary");
    expect(secondary().classList.contains("selected")).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "Swap (X)" }));
    expect(useToolStore.getState().color).toBe("#17191e");
    fireEvent.click(screen.getByRole("button", { name: "Reset to black and transparent" }));
    const state = useToolStore.getState();
    expect([state.color, state.colorAlpha, state.secondaryColor, state.secondaryAlpha]).toEqual(["#000000", 255, "#000000", 0]);
    expect(secondary().title).toBe("Background color · #000000 · 0%");
    expect(secondary().querySelector(".color-slot-empty")).not.toBeNull();
    expect(primary().querySelector(".color-slot-empty")).toBeNull();
  });

  it("has no reset button in compact form and follows disabled", () => {
    const { container } = render(<ColorPair compact disabled swapLabel="Swap" resetLabel="Reset (D)" />);
    expect(container.querySelector(".color-pair.compact")).not.toBeNull();
    expect(container.querySelector(".color-reset")).toBeNull();
    for (const button of container.querySelectorAll("button")) expect(button.disabled).toBe(true);
  });

  it.each([
    ["#A9E675", 255, "#a9e675ff"],
    ["#000000", 0, "#00000000"],
    ["#102030", 10, "#1020300a"],
  ])("paints %s at alpha %i as %s", (color, alpha, paint) => {
    expect(slotPaint(color, alpha)).toBe(paint);
  });

  it("rounds the alpha percentage", () => {
    expect(slotTooltip("x", "#abcdef", 1)).toBe("x · #ABCDEF · 0%");
    expect(slotTooltip("x", "#abcdef", 254)).toBe("x · #ABCDEF · 100%");
  });
});
