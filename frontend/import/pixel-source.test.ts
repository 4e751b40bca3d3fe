import { beforeEach, describe, expect, it, vi } from "vitest";
import type { PixelizeOptions } from "./pixelize";
import type { Raster } from "./raster";

const invoke = vi.fn();
const invokeForResponse = vi.fn();
const openPngImage = vi.fn();

/** The module as the desktop host or a plain browser loads it. */
async function load(desktop: boolean) {
  vi.resetModules();
  vi.doMock("../host/bridge", () => ({ isDesktop: desktop, invoke, invokeForResponse }));
  vi.doMock("../host/commands", () => ({ isDesktop: desktop, openPngImage }));
  return import("./pixel-source");
}

const options: PixelizeOptions = { width: 2, height: 1, method: "nearest", colors: 16, palette: null, dither: false };

beforeEach(() => {
  invoke.mockReset();
  invokeForResponse.mockReset();
  openPngImage.mockReset();
});

describe("with the desktop host", () => {
  it("opens a source as id, name, full size and preview raster", async () => {
    const sources = await load(true);
    invoke.mockResolvedValueOnce({ id: 3, name: "photo.png", width: 4000, height: 1000, preview: { width: 2, height: 1, rgba: [1, 2, 3, 4, 5, 6, 7, 8] } });
    const source = await sources.openPixelSource();
    expect(invoke).toHaveBeenLastCalledWith("open_pixel_source");
    expect(source).toMatchObject({ id: 3, name: "photo.png", width: 4000, height: 1000 });
    expect(source?.preview).toEqual({ name: "photo", width: 2, height: 1, pixels: Uint32Array.from([0x01020304, 0x05060708]) });
    expect(source?.browserImage).toBeUndefined();

    invoke.mockResolvedValueOnce(null);
    expect(await sources.openPixelSource()).toBeNull();
  });

  it("resizes through the host, checking the options first, and releases by id", async () => {
    const sources = await load(true);
    const source = { id: 3, name: "photo", width: 4, height: 2, preview: {} as Raster };
    // Over the request channel the host's response, read as it arrives; over the message channel the parsed record.
    const expected = { name: "photo", width: 2, height: 1, pixels: Uint32Array.from([0x090909ff, 0]) };
    invokeForResponse.mockResolvedValueOnce({ response: new Response('{"width":2,"height":1,"rgba":[9,9,9,255,0,0,0,0]}') });
    expect(await sources.resizePixelSource(source, options)).toEqual(expected);
    expect(invokeForResponse).toHaveBeenLastCalledWith("resize_pixel_source", { id: 3, width: 2, height: 1, method: "nearest" });
    invokeForResponse.mockResolvedValueOnce({ value: { width: 2, height: 1, rgba: [9, 9, 9, 255, 0, 0, 0, 0] } });
    expect(await sources.resizePixelSource(source, options)).toEqual(expected);

    invokeForResponse.mockClear();
    await expect(sources.resizePixelSource(source, { ...options, width: 1025 })).rejects.toThrow("pixelOptionsInvalid");
    expect(invokeForResponse).not.toHaveBeenCalled();

    invokeForResponse.mockRejectedValueOnce("pixelSourceExpired");
    await expect(sources.resizePixelSource(source, options)).rejects.toBe("pixelSourceExpired");

    invoke.mockResolvedValueOnce(null);
    await sources.releasePixelSource(source);
    expect(invoke).toHaveBeenLastCalledWith("release_pixel_source", { id: 3 });
  });
});

describe("in a plain browser", () => {
  it("keeps the opened PNG itself and hands it back whole for the worker to resample", async () => {
    const sources = await load(false);
    const image: Raster = { name: "sheet", width: 3, height: 2, pixels: new Uint32Array(6) };
    openPngImage.mockResolvedValueOnce(image);
    const source = await sources.openPixelSource();
    expect(source).toEqual({ name: "sheet", width: 3, height: 2, preview: image, browserImage: image });
    expect(await sources.resizePixelSource(source!, options)).toBe(image);
    await sources.releasePixelSource(source!);
    expect(invoke).not.toHaveBeenCalled();

    await expect(sources.resizePixelSource({ ...source!, browserImage: undefined }, options)).rejects.toThrow("pixelSourceExpired");
    openPngImage.mockResolvedValueOnce(null);
    expect(await sources.openPixelSource()).toBeNull();
  });
});

describe("fitPixelSize", () => {
  it.each<[number, number, number, "width" | "height", number, number]>([
    [4000, 1000, 512, "width", 512, 128],
    [4000, 1000, 128, "height", 512, 128],
    [4000, 1000, 2000, "width", 1024, 256],
    [1000, 4000, 300, "height", 75, 300],
    [3, 5000, 100, "height", 1, 100],
    [640, 480, 33, "width", 33, 25],
  ])("%i x %i with %s %s gives %i x %i", async (w, h, target, axis, ew, eh) => {
    const { fitPixelSize } = await load(true);
    expect(fitPixelSize(w, h, target, axis)).toEqual({ width: ew, height: eh });
  });
});
