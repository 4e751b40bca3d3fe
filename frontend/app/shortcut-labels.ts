/**
 * The keyboard chords the page answers, by command id, and how labels and
 * hints show them. A control names a chord only when its command is bound
 * here, so no tooltip, label or hint promises a key that does nothing.
 *
 * Several message texts end in their default chord in parentheses ("Save as
 * (Ctrl+Shift+S)"); that part is always replaced by the bound chord, or
 * dropped when the command has none.
 */

/** Chords by command id; a command that is missing has no chord. */
export type ShortcutBindings = Readonly<Partial<Record<string, string>>>;

/**
 * What the keyboard does today: no command has a key yet (Space-drag
 * panning is the viewport's own fixed key, not a command). The keyboard
 * dispatcher puts the user's bindings in this place, and every label, tooltip
 * and hint that the root hands them to shows the chords from then on.
 */
export const BOUND_CHORDS: ShortcutBindings = Object.freeze({});

const TRAILING_PART = /\s*\([^()]*\)\s*$/;

/** The text without a trailing parenthesised part (and the blanks before it). */
export function commandLabel(text: string): string {
  return text.replace(TRAILING_PART, "");
}

/** A label with a chord: any trailing "(…)" of the text is replaced by " (chord)". */
export function withShortcutLabel(text: string, chord: string): string {
  return `${commandLabel(text)} (${chord})`;
}

/** The label of a command with its bound chord, or without any chord when it has none. */
export function shortcutLabel(text: string, shortcuts: ShortcutBindings, command: string): string {
  const chord = shortcuts[command];
  return chord ? withShortcutLabel(text, chord) : commandLabel(text);
}

/** Marks a chord that is not bound while a hint is put together. */
const UNBOUND = "\u0000";
const HINT_SEPARATOR = " · ";

/**
 * A hint whose " · "-separated parts name chords: `render` fills the message
 * with the given values; a part that would show a chord that is not bound is
 * left out, so "Brush size · [ smaller · ] larger" reads "Brush size" until
 * both keys exist.
 */
export function hintWithChords(
  render: (values: Record<string, string>) => string,
  chords: Readonly<Record<string, string | undefined>>,
): string {
  const values: Record<string, string> = {};
  for (const [name, chord] of Object.entries(chords)) values[name] = chord ? chord : UNBOUND;
  return render(values)
    .split(HINT_SEPARATOR)
    .filter((part) => !part.includes(UNBOUND))
    .join(HINT_SEPARATOR);
}
