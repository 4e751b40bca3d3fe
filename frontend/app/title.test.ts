import { describe, expect, it } from "vitest";
import { previewDisplayName, windowTitle } from "./title";

describe("previewDisplayName", () => {
  it.each([
    ["C:\\art\\sprites\\hero.VINTRA", "Untitled", "hero"],
    ["/home/me/walk.kadro", "Untitled", "walk"],
    ["notes.vintra.txt", "x", "notes.vintra.txt"],
    ["", "Untitled", "未命名作品"],
    ["", "Knight", "Knight"],
    ["C:\\art\\", "Knight", "Knight"],
    ["dir/.vintra", "Knight", "Knight"],
  ])("file %j and document %j show %j", (fileName, documentName, expected) => {
    expect(previewDisplayName(fileName, documentName, "未命名作品")).toBe(expected);
  });
});

describe("windowTitle", () => {
  it.each([
    ["hero", true, "• hero — vintra"],
    ["hero", false, "hero — vintra"],
    ["Untitled", false, "Untitled — vintra"],
  ])("%s, dirty %s", (name, dirty, expected) => {
    expect(windowTitle(name, dirty)).toBe(expected);
  });
});
