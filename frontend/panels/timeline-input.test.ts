import { describe, expect, it } from "vitest";
import { EditorEngine } from "../model/engine";
import { acceptedDragId, dragOffers, dragPayload, FRAME_DRAG_TYPE } from "./drag-data";
import { effectiveTagId, shownFrameIndex } from "./playback";
import { commonDurationText, frameClickMode, frameCounter, integerInRange, selectionKey, stepTarget } from "./timeline-input";

const mods = (shiftKey: boolean, ctrlKey: boolean, metaKey = false) => ({ shiftKey, ctrlKey, metaKey });

describe("frameClickMode", () => {
  it.each([
    [mods(false, false), "single"],
    [mods(true, false), "range"],
    [mods(false, true), "toggle"],
    [mods(false, false, true), "toggle"],
    [mods(true, true), "addRange"],
    [mods(true, false, true), "addRange"],
  ] as const)("%o gives %s", (modifiers, mode) => {
    expect(frameClickMode(modifiers)).toBe(mode);
  });
});

describe("stepTarget", () => {
  it.each([
    ["ArrowLeft", 0, 5, 0],
    ["ArrowLeft", 3, 5, 2],
    ["ArrowRight", 4, 5, 4],
    ["ArrowRight", 1, 5, 2],
    ["Home", 3, 5, 0],
    ["End", 0, 5, 4],
    ["ArrowUp", 2, 5, null],
    ["a", 2, 5, null],
  ] as const)("%s from %i of %i goes to %s", (key, current, count, expected) => {
    expect(stepTarget(key, current, count, "ArrowLeft", "ArrowRight")).toBe(expected);
  });
});

describe("integerInRange", () => {
  it.each([
    ["15", 15],
    ["10", 10],
    ["10000", 10000],
    [" 250 ", 250],
    ["5", null],
    ["10001", null],
    ["", null],
    ["15.5", null],
    ["abc", null],
  ] as const)("duration text %j gives %s", (text, expected) => {
    expect(integerInRange(text, 10, 10000)).toBe(expected);
  });
  it.each([
    ["50", 50],
    ["0", 0],
    ["100", 100],
    ["100.5", null],
    ["101", null],
    ["-1", null],
  ] as const)("opacity text %j gives %s", (text, expected) => {
    expect(integerInRange(text, 0, 100)).toBe(expected);
  });
});

describe("duration field text", () => {
  it("shows the shared duration and stays empty for mixed ones", () => {
    expect(commonDurationText([{ durationMs: 80 }, { durationMs: 80 }])).toBe("80");
    expect(commonDurationText([{ durationMs: 80 }, { durationMs: 90 }])).toBe("");
  });
  it("rebuild key changes with the selection and with a duration", () => {
    const base = selectionKey([{ id: "a", durationMs: 80 }]);
    expect(selectionKey([{ id: "a", durationMs: 90 }])).not.toBe(base);
    expect(selectionKey([{ id: "b", durationMs: 80 }])).not.toBe(base);
  });
  it.each([
    [1, "01"],
    [7, "07"],
    [128, "128"],
  ])("the counter shows %i frames as %s", (count, text) => {
    expect(frameCounter(count)).toBe(text);
  });
});

describe("drag data", () => {
  it("accepts only this engine's token and the current document's epoch", () => {
    const engine = new EditorEngine();
    const own = dragPayload(engine, "f1");
    const other = dragPayload(new EditorEngine(), "f1");
    expect(acceptedDragId(engine, own)).toBe("f1");
    expect(acceptedDragId(engine, other)).toBeNull();
    engine.replace(engine.document);
    expect(acceptedDragId(engine, own)).toBeNull();
    for (const junk of ["", "{", "null", "[]", '{"id":3}', JSON.stringify({ id: 1, token: engine.dragToken, epoch: engine.documentEpoch })]) {
      expect(acceptedDragId(engine, junk)).toBeNull();
    }
  });
  it("tells whether a drag offers a type", () => {
    expect(dragOffers(["text/plain", FRAME_DRAG_TYPE], FRAME_DRAG_TYPE)).toBe(true);
    expect(dragOffers(["text/plain"], FRAME_DRAG_TYPE)).toBe(false);
    expect(dragOffers(undefined, FRAME_DRAG_TYPE)).toBe(false);
  });
});

describe("shown frame", () => {
  it("follows the sequence while playing and the current frame otherwise", () => {
    expect(shownFrameIndex([1, 2, 3, 2], true, 5, 0)).toBe(2);
    expect(shownFrameIndex([1, 2, 3, 2], false, 5, 4)).toBe(4);
    expect(shownFrameIndex([], true, 5, 4)).toBe(4);
  });
  it("falls back to all frames for a tag the document no longer has", () => {
    const tags = [{ id: "t1", name: "walk", frameIds: ["a"] }];
    expect(effectiveTagId({ tags }, "t1")).toBe("t1");
    expect(effectiveTagId({ tags }, "gone")).toBe("");
    expect(effectiveTagId({}, "t1")).toBe("");
  });
});
