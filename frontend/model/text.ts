/**
 * Name rules shared by the document, its file format and the editing engine.
 *
 * Every length is counted in UTF-16 code units (a character outside the Basic
 * Multilingual Plane counts two), because the native reader counts the same
 * way and both halves must agree on what fits. Names entering the document
 * are made well-formed: a lone surrogate cannot be written as UTF-8. Ids are
 * not: they are compared, never shown, and the project text carries a lone
 * surrogate of an id as its JSON escape.
 */

const REPLACEMENT_CHARACTER = "\uFFFD";

function isHighSurrogate(unit: number): boolean {
  return unit >= 0xd800 && unit <= 0xdbff;
}

function isLowSurrogate(unit: number): boolean {
  return unit >= 0xdc00 && unit <= 0xdfff;
}

/** Length of a text in UTF-16 code units. */
export function codeUnitLength(text: string): number {
  return text.length;
}

/** True when the text holds no lone surrogate. */
export function isWellFormedText(text: string): boolean {
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i);
    if (isHighSurrogate(unit)) {
      if (i + 1 < text.length && isLowSurrogate(text.charCodeAt(i + 1))) {
        i++;
        continue;
      }
      return false;
    }
    if (isLowSurrogate(unit)) return false;
  }
  return true;
}

/**
 * The text with every lone surrogate replaced by U+FFFD. The length in code
 * units never changes, so a text that met a length rule still meets it.
 */
export function toWellFormedText(text: string): string {
  if (isWellFormedText(text)) return text;
  let out = "";
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i);
    if (isHighSurrogate(unit) && i + 1 < text.length && isLowSurrogate(text.charCodeAt(i + 1))) {
      out += text[i] + text[i + 1];
      i++;
    } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
      out += REPLACEMENT_CHARACTER;
    } else {
      out += text[i];
    }
  }
  return out;
}

/**
 * At most `maxUnits` code units of the text's start. When the cut would fall
 * between the two halves of a surrogate pair the whole pair is left out, so
 * the result may be one unit shorter than the limit.
 */
export function truncateCodeUnits(text: string, maxUnits: number): string {
  if (text.length <= maxUnits) return text;
  const end = Math.max(0, Math.floor(maxUnits));
  if (end > 0 && isHighSurrogate(text.charCodeAt(end - 1)) && isLowSurrogate(text.charCodeAt(end))) {
    return text.slice(0, end - 1);
  }
  return text.slice(0, end);
}

/** Well-formed and cut to the limit: the form in which a typed name enters the document. */
export function normalizeName(text: string, maxUnits: number): string {
  return truncateCodeUnits(toWellFormedText(text), maxUnits);
}

/**
 * White space removed from both ends of a tag name: JavaScript's white space
 * and line terminators together with Unicode's White_Space property. The
 * union is taken (U+0085 from Unicode, U+FEFF from JavaScript) so that a name
 * the page accepts as trimmed is also trimmed for the native reader.
 */
const TRIMMED_WHITE_SPACE =
  "\u0009\u000A\u000B\u000C\u000D\u0020\u0085\u00A0\u1680" +
  "\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200A" +
  "\u2028\u2029\u202F\u205F\u3000\uFEFF";

/** True for a code unit that tag-name trimming removes. */
export function isTrimmedWhiteSpace(unit: number): boolean {
  return TRIMMED_WHITE_SPACE.indexOf(String.fromCharCode(unit)) !== -1;
}

/** The tag name without leading and trailing white space (see `isTrimmedWhiteSpace`). */
export function trimTagName(text: string): string {
  let start = 0;
  let end = text.length;
  while (start < end && isTrimmedWhiteSpace(text.charCodeAt(start))) start++;
  while (end > start && isTrimmedWhiteSpace(text.charCodeAt(end - 1))) end--;
  return text.slice(start, end);
}
