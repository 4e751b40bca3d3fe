/**
 * Checks of plain values that the model, the tool state, the settings records
 * and the exports share: each is written once so that every caller refuses
 * exactly the same inputs.
 */

/** Whether `value` is an integer from `min` to `max`, both included (never a text or a fraction). */
export function isIntegerIn(value: unknown, min: number, max: number): value is number {
  return Number.isInteger(value) && (value as number) >= min && (value as number) <= max;
}

/** A colour text: "#" and six hexadecimal digits in either case. */
const HEX_COLOR = /^#[0-9a-fA-F]{6}$/;

export function isHexColor(value: unknown): value is string {
  return typeof value === "string" && HEX_COLOR.test(value);
}
