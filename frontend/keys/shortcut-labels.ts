/**
 * How labels show chords. Several message texts end in their default chord
 * in parentheses ("Save as (Ctrl+Shift+S)"); that part is always replaced by
 * the user's own chord, so no label names a key that does something else.
 */

const TRAILING_PART = /\s*\([^()]*\)\s*$/;

/** The text without a trailing parenthesised part (and the blanks before it). */
export function commandLabel(text: string): string {
  return text.replace(TRAILING_PART, "");
}

/** A label with a chord: any trailing "(…)" of the text is replaced by " (chord)". */
export function withShortcutLabel(text: string, chord: string): string {
  return `${commandLabel(text)} (${chord})`;
}
