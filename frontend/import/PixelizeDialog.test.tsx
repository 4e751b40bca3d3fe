// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { setupI18n } from "../i18n";
import type { PixelSource } from "./pixel-source";
import type { Raster } from "./raster";

const invoke = vi.fn();
vi.mock("../host/bridge", () => ({ isDesktop: true, invoke, invokeForResponse: async (command: string, args: unknown) => ({ value: await invoke(command, args) }) }));

const { PixelizeDialog } = await import("./PixelizeDialog");

beforeAll(() => {
  setupI18n("en");
  // jsdom draws nothing; the previews only need to mount.
  HTMLCanvasElement.prototype.getContext = (() => null) as never;
});
beforeEach(() => {
  invoke.mockReset();
  // The host answers every resize with a flat grey image of the asked size.
  invoke.mockImplementation(async (command: string, args: { width: number; height: number }) => {
    if (command !== "resize_pixel_source") return null;
    return { width: args.width, height: args.height, rgba: Array.from({ length: args.width * args.height }, () => [128, 128, 128, 255]).flat() };
  });
});
afterEach(cleanup);

function source(width: number, height: number): PixelSource {
  const preview: Raster = { name: "photo", width: 4, height: 1, pixels: new Uint32Array(4) };
  return { id: 7, name: "photo", width, height, preview };
}

function open(from = source(4000, 1000), palette: string[] = ["#000000", "#ffffff"]) {
  const onClose = vi.fn();
  const onConfirm = vi.fn();
  render(<PixelizeDialog source={from} palette={palette} onClose={onClose} onConfirm={onConfirm} />);
  return { onClose, onConfirm };
}

const field = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
const applyButton = () => screen.getByRole("button", { name: "Use this result" }) as HTMLButtonElement;
const status = () => screen.getAllByRole("status").map((node) => node.textContent).join(" ");
const type = (label: string, text: string) => fireEvent.change(field(label), { target: { value: text } });
const resizeCalls = () => invoke.mock.calls.filter(([command]) => command === "resize_pixel_source").map(([command, args]) => [command, args]);

describe("PixelizeDialog", () => {
  it("starts at 128 on the longer side and follows the ratio as the user types", async () => {
    open();
    expect(screen.getByText("photo · 4000 × 1000 px")).toBeTruthy();
    expect(field("Width (px)").value).toBe("128");
    expect(field("Height (px)").value).toBe("32");
    type("Width (px)", "512");
    expect(field("Height (px)").value).toBe("128");
    type("Width (px)", "2000");
    expect(field("Width (px)").value).toBe("2000");
    expect(field("Height (px)").value).toBe("128");
    expect(status()).toContain("Enter a size of 1–1024 px and 2–256 colors.");
    expect(applyButton().disabled).toBe(true);
  });

  it("changes one side only without keep ratio, and turning it on fits the height to the width", () => {
    open();
    fireEvent.click(field("Keep aspect ratio"));
    type("Height (px)", "100");
    expect(field("Width (px)").value).toBe("128");
    fireEvent.click(field("Keep aspect ratio"));
    expect(field("Height (px)").value).toBe("32");
  });

  it("shows the result for the current options and hands it over on apply", async () => {
    const { onConfirm } = open(source(8, 4));
    expect(field("Width (px)").value).toBe("8");
    await waitFor(() => expect(status()).toContain("8 × 4 px · 1 colors"));
    expect(resizeCalls()).toEqual([["resize_pixel_source", { id: 7, width: 8, height: 4, method: "smooth" }]]);
    expect(applyButton().disabled).toBe(false);
    fireEvent.click(applyButton());
    expect(onConfirm).toHaveBeenCalledTimes(1);
    const image = onConfirm.mock.calls[0][0] as Raster;
    expect([image.width, image.height]).toEqual([8, 4]);
    expect(image.pixels[0]).toBe(0x808080ff);
  });

  it("waits for typing to stop and runs only for the last options", async () => {
    open(source(8, 4));
    await waitFor(() => expect(status()).toContain("8 × 4 px"));
    invoke.mockClear();
    for (const width of ["2", "20", "6"]) type("Width (px)", width);
    expect(status()).toContain("Processing");
    await waitFor(() => expect(status()).toContain("6 × 3 px"));
    expect(resizeCalls()).toEqual([["resize_pixel_source", { id: 7, width: 6, height: 3, method: "smooth" }]]);
  });

  it("maps to the current palette with the colour count showing its length", async () => {
    open(source(8, 4), ["#ff0000"]);
    fireEvent.change(field("Color count"), { target: { value: "1" } });
    expect(status()).toContain("Enter a size");
    // Choosing the current palette resets the invalid count and locks the field.
    fireEvent.click(screen.getByRole("combobox", { name: "Colors" }));
    fireEvent.click(screen.getByRole("option", { name: "Map to current palette" }));
    expect(field("Color count").disabled).toBe(true);
    expect(field("Color count").value).toBe("1");
    await waitFor(() => expect(status()).toContain("1 colors"));
  });

  it("names a lost source and any other failure by their messages", async () => {
    invoke.mockRejectedValueOnce("pixelSourceExpired");
    open(source(8, 4));
    await waitFor(() => expect(status()).toContain("The source image is no longer available"));
    expect(applyButton().disabled).toBe(true);
    cleanup();

    vi.spyOn(console, "error").mockImplementation(() => {});
    invoke.mockRejectedValueOnce("Invalid RGBA image");
    open(source(8, 4));
    await waitFor(() => expect(status()).toContain("Pixel conversion failed"));
  });

  it("closes by cancel and by Escape", () => {
    const { onClose } = open();
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(onClose).toHaveBeenCalledTimes(1);
    act(() => {
      document.querySelector("dialog")!.dispatchEvent(new Event("cancel", { cancelable: true }));
    });
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});
