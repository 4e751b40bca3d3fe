import { describe, expect, it } from "vitest";
import { cycleList, gridKeyNavigation } from "./list-navigation";

describe("gridKeyNavigation", () => {
  it.each([
    [4, 10, 4, "End", false, 7],
    [4, 10, 4, "End", true, 9],
    [9, 10, 4, "ArrowDown", false, 9],
    [8, 10, 4, "End", false, 9],
    [5, 10, 4, "Home", false, 4],
    [5, 10, 4, "Home", true, 0],
    [0, 10, 4, "ArrowLeft", false, 0],
    [9, 10, 4, "ArrowRight", false, 9],
    [6, 10, 4, "ArrowUp", false, 2],
    [1, 10, 4, "ArrowUp", false, 0],
    [0, 0, 4, "Home", false, null],
    [10, 10, 4, "Home", false, null],
    [1.5, 10, 4, "ArrowLeft", false, null],
    [0, 10, 0, "ArrowLeft", false, null],
    [3, 10, 4, "Enter", false, null],
  ])("(%s, %s, %s, %s, whole list %s) gives %s", (index, count, columns, key, wholeList, expected) => {
    expect(gridKeyNavigation(index, count, columns, key, wholeList)).toBe(expected);
  });
});

describe("cycleList", () => {
  const colours = ["#000000", "#ff0000", "#ffffff"];
  it.each([
    ["#ffffff", 1, "#000000"],
    ["#000000", -1, "#ffffff"],
    ["#ff0000", 1, "#ffffff"],
    ["#123456", -1, "#ffffff"],
    ["#123456", 1, "#000000"],
  ] as const)("from %s stepping %i gives %s", (current, step, expected) => {
    expect(cycleList(colours, current, step)).toBe(expected);
  });

  it("gives nothing for an empty list", () => {
    expect(cycleList([], "x", 1)).toBeUndefined();
  });
});
