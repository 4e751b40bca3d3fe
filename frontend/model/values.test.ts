import { describe, expect, it } from "vitest";
import { isHexColor, isIntegerIn } from "./values";

describe("shared value checks", () => {
  it.each([
    [0, true],
    [255, true],
    [-1, false],
    [256, false],
    [2.5, false],
    ["7", false],
    [Number.NaN, false],
    [null, false],
  ])("isIntegerIn(%j, 0, 255) is %s", (value, expected) => expect(isIntegerIn(value, 0, 255)).toBe(expected));

  it.each([
    ["#a9E675", true],
    ["#a9e67", false],
    ["a9e6750", false],
    ["#a9e675 ", false],
    [["#a9e675"], false],
    [0xa9e675, false],
  ])("isHexColor(%j) is %s", (value, expected) => expect(isHexColor(value)).toBe(expected));
});
