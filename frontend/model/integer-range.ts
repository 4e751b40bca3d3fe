/** Whether `value` is an integer from `min` to `max`: the shape of most limits of the program. */
export function isIntegerIn(value: unknown, min: number, max: number): value is number {
  return Number.isInteger(value) && (value as number) >= min && (value as number) <= max;
}
