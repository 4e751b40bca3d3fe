import { describe, expect, it } from "vitest";
import { WheelSteps, ZOOM_LEVELS, fitZoom, stepZoom, zoomAtPoint } from "./viewport";

describe("stepZoom", () => {
  it.each([
    [64, 1, 64],
    [0.125, -1, 0.125],
    [5, 1, 6],
    [5, -1, 4],
    [12, 1, 16],
    [12, -1, 8],
    [100, -1, 64],
    [0.01, 1, 0.125],
  ])("from %f in direction %i gives %f", (zoom, direction, expected) => expect(stepZoom(zoom, direction)).toBe(expected));

  it("walks every level up", () => {
    const seen = [0.125];
    while (seen[seen.length - 1] < 64) seen.push(stepZoom(seen[seen.length - 1], 1));
    expect(seen).toEqual(ZOOM_LEVELS);
  });
});

describe("fitZoom", () => {
  it.each([
    [32, 32, 1000, 700, 16],
    [1024, 1024, 1000, 700, 0.5],
    [1024, 1024, 100, 100, 0.125],
    [96, 48, 1000, 700, 8],
    [3 * 16, 3 * 16, 400, 400, 6],
  ])("%ix%i in %ix%i is %f", (w, h, vw, vh, expected) => expect(fitZoom(w, h, vw, vh)).toBe(expected));
});

describe("zoomAtPoint", () => {
  it("keeps the image point under the pointer", () => {
    const view = { zoom: 4, panX: 30, panY: -12 };
    const x = -150;
    const y = 90;
    const imageX = (x - view.panX) / view.zoom;
    const imageY = (y - view.panY) / view.zoom;
    const next = zoomAtPoint(view, 16, x, y);
    expect((x - next.panX) / next.zoom).toBeCloseTo(imageX, 9);
    expect((y - next.panY) / next.zoom).toBeCloseTo(imageY, 9);
  });

  it("clamps the zoom", () => {
    expect(zoomAtPoint({ zoom: 1, panX: 0, panY: 0 }, 0.01, 0, 0).zoom).toBe(0.125);
  });
});

describe("WheelSteps", () => {
  it("takes a classic notch as one step each", () => {
    const wheel = new WheelSteps();
    expect([wheel.step(-100, 0, 0), wheel.step(-100, 0, 10), wheel.step(100, 0, 20)]).toEqual([-1, -1, 1]);
  });

  it("sums small touchpad deltas into steps", () => {
    const wheel = new WheelSteps();
    const steps = Array.from({ length: 20 }, (_, i) => wheel.step(-5, 0, i * 8));
    expect(steps.filter((step) => step !== 0)).toEqual([-1, -1]);
  });

  it("forgets a half swipe after a pause and on a reversal", () => {
    const wheel = new WheelSteps();
    wheel.step(-40, 0, 0);
    expect(wheel.step(-20, 0, 1000)).toBe(0);
    wheel.step(-40, 0, 1010);
    expect(wheel.step(20, 0, 1020)).toBe(0);
  });

  it.each([
    ["one line", 1, 1],
    ["three lines", 3, 1],
    ["a tenth of a page", 0.1, 2],
    ["a page", 1, 2],
  ])("takes a wheel event of %s as one step each way", (_what, delta, mode) => {
    const wheel = new WheelSteps();
    expect([wheel.step(delta, mode, 0), wheel.step(delta, mode, 10), wheel.step(-delta, mode, 20)]).toEqual([1, 1, -1]);
    expect(wheel.step(0, mode, 30)).toBe(0);
  });

  it("drops a half swipe of pixels when a line step comes", () => {
    const wheel = new WheelSteps();
    wheel.step(-40, 0, 0);
    expect(wheel.step(-1, 1, 10)).toBe(-1);
    expect(wheel.step(-40, 0, 20)).toBe(0);
  });
});
