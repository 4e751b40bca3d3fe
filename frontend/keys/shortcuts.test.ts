import { describe, expect, it } from "vitest";
import {
  DEFAULT_SHORTCUTS,
  RESERVED_CHORDS,
  SHORTCUT_COMMANDS,
  chordFromEvent,
  findChordOwner,
  isAssignableChord,
  paletteKeysAtDefaults,
  parseShortcutBindings,
  type ChordEvent,
  type ShortcutCommand,
} from "./shortcuts";

const NEWER: ShortcutCommand[] = ["resetColors", "previousPaletteColor", "nextPaletteColor", ...[1, 2, 3, 4, 5, 6, 7, 8, 9].map((n) => `palette${n}` as ShortcutCommand)];

/** A stored record text holding these bindings. */
const record = (bindings: Record<string, unknown>, extra: Record<string, unknown> = {}) => JSON.stringify({ version: 1, bindings, ...extra });

/** The default bindings without the given commands. */
function without(...commands: string[]): Record<string, string> {
  return Object.fromEntries(Object.entries(DEFAULT_SHORTCUTS).filter(([command]) => !commands.includes(command)));
}

describe("the command table", () => {
  it("has 39 commands with distinct, assignable default chords, and 15 reserved chords", () => {
    expect(SHORTCUT_COMMANDS).toHaveLength(39);
    expect(new Set(Object.values(DEFAULT_SHORTCUTS)).size).toBe(39);
    expect(SHORTCUT_COMMANDS.every((command) => isAssignableChord(DEFAULT_SHORTCUTS[command]))).toBe(true);
    expect(RESERVED_CHORDS).toHaveLength(15);
    expect(RESERVED_CHORDS.some((chord) => isAssignableChord(chord))).toBe(false);
  });

  it.each([
    ["B", true],
    ["Ctrl+Shift+9", true],
    ["Shift+[", true],
    ["Ctrl+.", true],
    ["b", false],
    ["Shift+Ctrl+B", false],
    ["Alt+B", false],
    ["Ctrl+BB", false],
    ["F1", false],
    ["Ctrl+Shift+Z", false],
    ["Ctrl+W", false],
    ["", false],
    [7, false],
  ])("isAssignableChord(%j) is %s", (value, expected) => {
    expect(isAssignableChord(value)).toBe(expected);
  });

  it("finds the first owner of a chord in table order, skipping the asking command", () => {
    const bindings = { ...DEFAULT_SHORTCUTS, eraser: "B" };
    expect(findChordOwner(bindings, null, "B")).toBe("pencil");
    expect(findChordOwner(bindings, "pencil", "B")).toBe("eraser");
    expect(findChordOwner(bindings, null, "Ctrl+Shift+1")).toBeNull();
  });

  it("knows when the palette keys are the ones the palette hint names", () => {
    expect(paletteKeysAtDefaults(DEFAULT_SHORTCUTS)).toBe(true);
    expect(paletteKeysAtDefaults({ ...DEFAULT_SHORTCUTS, resetColors: "Shift+D" })).toBe(true);
    expect(paletteKeysAtDefaults({ ...DEFAULT_SHORTCUTS, palette3: "Shift+3" })).toBe(false);
  });
});

describe("chordFromEvent", () => {
  const key = (key: string, code: string, modifiers: Partial<ChordEvent> = {}): ChordEvent => ({
    key,
    code,
    ctrlKey: false,
    metaKey: false,
    shiftKey: false,
    altKey: false,
    isComposing: false,
    ...modifiers,
  });
  it.each([
    ["a letter in upper case", key("b", "KeyB"), "B"],
    ["Shift with a letter", key("B", "KeyB", { shiftKey: true }), "Shift+B"],
    ["Ctrl and Shift", key("S", "KeyS", { ctrlKey: true, shiftKey: true }), "Ctrl+Shift+S"],
    ["Meta as Ctrl", key("s", "KeyS", { metaKey: true }), "Ctrl+S"],
    ["Ctrl and Meta together", key("s", "KeyS", { ctrlKey: true, metaKey: true }), null],
    ["Ctrl+Alt", key("s", "KeyS", { ctrlKey: true, altKey: true }), null],
    ["Alt alone", key("ß", "KeyS", { altKey: true }), null],
    ["Shift+Digit1 by its key code", key("!", "Digit1", { shiftKey: true }), "Shift+1"],
    ["a digit on a layout that types another character", key("&", "Digit1"), "1"],
    ["the numeric keypad", key("7", "Numpad7"), "7"],
    ["a bracket by its key code", key("ü", "BracketLeft"), "["],
    ["Shift+BracketRight", key("}", "BracketRight", { shiftKey: true }), "Shift+]"],
    ["comma and period by their key codes", key("б", "Comma"), ","],
    ["period", key("ю", "Period"), "."],
    ["a non-Latin letter", key("и", "KeyB"), null],
    ["Escape", key("Escape", "Escape"), null],
    ["an arrow", key("ArrowLeft", "ArrowLeft"), null],
    ["a function key", key("F5", "F5"), null],
    ["a composition", key("b", "KeyB", { isComposing: true }), null],
    ["a bare modifier", key("Control", "ControlLeft", { ctrlKey: true }), null],
  ])("%s", (_name, event, chord) => {
    expect(chordFromEvent(event)).toBe(chord);
  });
});

describe("parseShortcutBindings", () => {
  it("gives the defaults when nothing is stored, and reads a full record back", () => {
    expect(parseShortcutBindings(null)).toEqual(DEFAULT_SHORTCUTS);
    const custom = { ...DEFAULT_SHORTCUTS, pencil: "Shift+P", play: "Ctrl+Shift+1" };
    expect(parseShortcutBindings(record(custom))).toEqual(custom);
  });

  it("keeps the table order whatever order the record lists", () => {
    const reversed = Object.fromEntries(Object.entries(DEFAULT_SHORTCUTS).reverse());
    expect(Object.keys(parseShortcutBindings(record(reversed)))).toEqual([...SHORTCUT_COMMANDS]);
  });

  it("gives a 27-key record of an earlier version the newer commands at their defaults", () => {
    const older = without(...NEWER);
    expect(Object.keys(older)).toHaveLength(27);
    expect(parseShortcutBindings(record(older))).toEqual(DEFAULT_SHORTCUTS);
  });

  it("gives a 26-key record swapColors too", () => {
    expect(parseShortcutBindings(record(without(...NEWER, "swapColors")))).toEqual(DEFAULT_SHORTCUTS);
  });

  it.each([
    ["D taken: Shift+D", { fill: "D" }, { resetColors: "Shift+D" }],
    ["D and Shift+D taken: Shift+A, the first free letter", { fill: "D", line: "Shift+D" }, { resetColors: "Shift+A" }],
    ["D, Shift+D and Shift+A taken", { fill: "D", line: "Shift+D", eraser: "Shift+A" }, { resetColors: "Shift+B" }],
    ["comma and 1 taken", { fill: ",", line: "1" }, { previousPaletteColor: "Shift+,", palette1: "Shift+1" }],
  ])("an older record with a newer command's chord in use (%s)", (_name, changed, expected) => {
    const older = { ...without(...NEWER), ...changed };
    const bindings = parseShortcutBindings(record(older));
    expect(bindings).toMatchObject({ ...changed, ...expected });
    expect(new Set(Object.values(bindings)).size).toBe(39);
  });

  it("gives the commands a record lacks their chords in table order, after every stored one", () => {
    // palette1's candidate Shift+1 is taken by a stored command, so it moves to the first free Shift letter.
    const older = { ...without(...NEWER), fill: "1", line: "Shift+1" };
    const bindings = parseShortcutBindings(record(older));
    expect([bindings.palette1, bindings.resetColors]).toEqual(["Shift+A", "D"]);
  });

  it.each([
    ["a 28-key record", record({ ...without(...NEWER), resetColors: "D" })],
    ["an unknown extra key", record({ ...DEFAULT_SHORTCUTS, zoomIn: "Z" })],
    ["a 27-key set that is not an earlier version's", record(without(...NEWER.slice(1), "pencil"))],
    ["two commands on one chord", record({ ...DEFAULT_SHORTCUTS, eraser: "B" })],
    ["a reserved chord", record({ ...DEFAULT_SHORTCUTS, save: "Ctrl+W" })],
    ["redo's fixed chord", record({ ...DEFAULT_SHORTCUTS, redo: "Ctrl+Shift+Z" })],
    ["a chord outside the grammar", record({ ...DEFAULT_SHORTCUTS, pencil: "Alt+B" })],
    ["a number as a chord", record({ ...DEFAULT_SHORTCUTS, pencil: 1 })],
    ["version 2", JSON.stringify({ version: 2, bindings: DEFAULT_SHORTCUTS })],
    ["version as text", JSON.stringify({ version: "1", bindings: DEFAULT_SHORTCUTS })],
    ["bindings as an array", JSON.stringify({ version: 1, bindings: [] })],
    ["no bindings", JSON.stringify({ version: 1 })],
    ["a syntax error", "{"],
    ["more than 8,192 characters", record(DEFAULT_SHORTCUTS, { padding: "x".repeat(8192) })],
  ])("refuses %s whole", (_name, text) => {
    expect(() => parseShortcutBindings(text)).toThrow("shortcutInvalid");
  });
});
