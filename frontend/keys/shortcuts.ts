/**
 * The rebindable keyboard commands: their ids and default chords, the chords
 * that can never be assigned, the chord of a key press, and the strict reader
 * of the user's stored bindings.
 *
 * A chord is "Ctrl+" (Control, or Command on Apple keyboards), then "Shift+",
 * both optional, then one key out of A–Z, 0–9, "[", "]", "," and ".". There is
 * no Alt: Alt combinations type characters on many layouts.
 *
 * The order of `SHORTCUT_COMMANDS` is the order of every list, search and
 * tie-break (the dialog's rows, which command owns a chord, which command a
 * missing binding is given first).
 */
import { hasExactMembers, parseSettingsRecord, type SettingsConcern } from "../settings/settings-record";

export const DEFAULT_SHORTCUTS = Object.freeze({
  pencil: "B",
  eraser: "E",
  fill: "G",
  eyedropper: "I",
  line: "L",
  rectangle: "R",
  ellipse: "O",
  select: "M",
  move: "V",
  new: "Ctrl+N",
  open: "Ctrl+O",
  save: "Ctrl+S",
  saveAs: "Ctrl+Shift+S",
  undo: "Ctrl+Z",
  redo: "Ctrl+Y",
  selectAll: "Ctrl+A",
  deselect: "Ctrl+D",
  copy: "Ctrl+C",
  cut: "Ctrl+X",
  paste: "Ctrl+V",
  clipboardCopySelection: "Ctrl+Shift+C",
  clipboardPasteImage: "Ctrl+Shift+V",
  play: "P",
  fitCanvas: "F",
  brushSmaller: "[",
  brushLarger: "]",
  swapColors: "X",
  resetColors: "D",
  previousPaletteColor: ",",
  nextPaletteColor: ".",
  palette1: "1",
  palette2: "2",
  palette3: "3",
  palette4: "4",
  palette5: "5",
  palette6: "6",
  palette7: "7",
  palette8: "8",
  palette9: "9",
});

export type ShortcutCommand = keyof typeof DEFAULT_SHORTCUTS;
export type ShortcutBindings = Readonly<Record<ShortcutCommand, string>>;

export const SHORTCUT_COMMANDS = Object.freeze(Object.keys(DEFAULT_SHORTCUTS) as ShortcutCommand[]);

/** Chords the system or the web view keeps for itself, and the fixed redo. */
export const RESERVED_CHORDS: readonly string[] = Object.freeze([
  "Ctrl+Shift+Z",
  "Ctrl+Q",
  "Ctrl+W",
  "Ctrl+R",
  "Ctrl+T",
  "Ctrl+L",
  "Ctrl+P",
  "Ctrl+F",
  "Ctrl+Shift+Q",
  "Ctrl+Shift+W",
  "Ctrl+Shift+R",
  "Ctrl+Shift+T",
  "Ctrl+Shift+L",
  "Ctrl+Shift+P",
  "Ctrl+Shift+F",
]);

/** Redo's second chord, answered whatever redo is bound to. */
export const FIXED_REDO_CHORD = "Ctrl+Shift+Z";

const CHORD = /^(Ctrl\+)?(Shift\+)?[A-Z0-9[\],.]$/;

export function isAssignableChord(value: unknown): value is string {
  return typeof value === "string" && CHORD.test(value) && !RESERVED_CHORDS.includes(value);
}

/** Keys read by their physical position, so they work on layouts where they type other characters. */
const KEY_BY_CODE: Readonly<Record<string, string>> = {
  BracketLeft: "[",
  BracketRight: "]",
  Comma: ",",
  Period: ".",
};

const KEY_CHARACTER = /^[A-Z0-9[\],.]$/;

export type ChordEvent = Pick<KeyboardEvent, "key" | "code" | "ctrlKey" | "metaKey" | "shiftKey" | "altKey" | "isComposing">;

/** The chord of a key press, or null when it has none. */
export function chordFromEvent(event: ChordEvent): string | null {
  if (event.isComposing || event.altKey || (event.ctrlKey && event.metaKey)) return null;
  const digit = /^Digit([0-9])$/.exec(event.code ?? "");
  const character = digit ? digit[1] : (KEY_BY_CODE[event.code ?? ""] ?? (event.key ?? "").toUpperCase());
  if (!KEY_CHARACTER.test(character)) return null;
  return `${event.ctrlKey || event.metaKey ? "Ctrl+" : ""}${event.shiftKey ? "Shift+" : ""}${character}`;
}

/** The first command in table order, other than `exceptCommand`, bound to `chord`. */
export function findChordOwner(bindings: ShortcutBindings, exceptCommand: ShortcutCommand | null, chord: string): ShortcutCommand | null {
  return SHORTCUT_COMMANDS.find((command) => command !== exceptCommand && bindings[command] === chord) ?? null;
}

/** Commands added after the first stored records; a record without them gets them on load. */
const PALETTE_COMMANDS: readonly ShortcutCommand[] = [
  "resetColors",
  "previousPaletteColor",
  "nextPaletteColor",
  "palette1",
  "palette2",
  "palette3",
  "palette4",
  "palette5",
  "palette6",
  "palette7",
  "palette8",
  "palette9",
];
/** Whether the palette keys hold their usual chords (comma, period, 1–9), as the palette panel's hint names them. */
export function paletteKeysAtDefaults(bindings: ShortcutBindings): boolean {
  return PALETTE_COMMANDS.every((command) => command === "resetColors" || bindings[command] === DEFAULT_SHORTCUTS[command]);
}

const WITHOUT_PALETTE = SHORTCUT_COMMANDS.filter((command) => !PALETTE_COMMANDS.includes(command));
const WITHOUT_SWAP = WITHOUT_PALETTE.filter((command) => command !== "swapColors");

/** The key sets a stored record may have: today's, and those of the two earlier versions. */
const ACCEPTED_KEY_SETS: readonly (readonly string[])[] = [SHORTCUT_COMMANDS, WITHOUT_PALETTE, WITHOUT_SWAP];

const LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ".split("");
const DIGITS = "123456789".split("").concat("0");

/** Chords tried, in order, for a command the record lacks. */
function candidates(command: ShortcutCommand): string[] {
  const chord = DEFAULT_SHORTCUTS[command];
  return [chord, `Shift+${chord}`, ...LETTERS.map((key) => `Shift+${key}`), ...DIGITS.map((key) => `Shift+${key}`)];
}

const SHORTCUT_INVALID = "shortcutInvalid";

function fail(): never {
  throw new Error(SHORTCUT_INVALID);
}

/** Complete bindings from a stored `bindings` object (already known to be a plain object). */
export function readBindings(stored: Record<string, unknown>): ShortcutBindings {
  if (!ACCEPTED_KEY_SETS.some((keys) => hasExactMembers(stored, keys))) fail();
  const bindings: Partial<Record<ShortcutCommand, string>> = {};
  const used = new Set<string>();
  for (const command of SHORTCUT_COMMANDS) {
    if (!Object.prototype.hasOwnProperty.call(stored, command)) continue;
    const chord = stored[command];
    if (!isAssignableChord(chord) || used.has(chord)) fail();
    bindings[command] = chord;
    used.add(chord);
  }
  for (const command of SHORTCUT_COMMANDS) {
    if (bindings[command] !== undefined) continue;
    const chord = candidates(command).find((candidate) => isAssignableChord(candidate) && !used.has(candidate));
    if (chord === undefined) fail();
    bindings[command] = chord;
    used.add(chord);
  }
  // Built in table order, so the stored record always lists the commands the same way.
  const ordered = Object.fromEntries(SHORTCUT_COMMANDS.map((command) => [command, bindings[command]!])) as Record<ShortcutCommand, string>;
  if (new Set(Object.values(ordered)).size !== SHORTCUT_COMMANDS.length) fail();
  return ordered;
}

export const SHORTCUT_CONCERN: SettingsConcern<ShortcutBindings> = {
  storageKey: "kadro.shortcuts.v1",
  payloadKey: "bindings",
  maxLength: 8192,
  errorText: SHORTCUT_INVALID,
  defaults: () => ({ ...DEFAULT_SHORTCUTS }),
  readPayload: readBindings,
  warnings: { loadFailed: "shortcutLoadFailed", saveFailed: "shortcutSaveFailed", storageConflict: "shortcutStorageConflict" },
  refusalStyle: "quiet",
};

/** The bindings of a stored record text, the defaults when nothing is stored; throws "shortcutInvalid" on any fault. */
export function parseShortcutBindings(text: string | null | undefined): ShortcutBindings {
  return parseSettingsRecord(SHORTCUT_CONCERN, text);
}
