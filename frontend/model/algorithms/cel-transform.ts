/** Flipping or turning a whole cel in place of its old pixels (the size stays). */
import { flipCel } from "./flip";
import { quarterTurnCel } from "./quarter-turn";

export type CelTransformKind = "flipX" | "flipY" | "rotateCW" | "rotateCCW";

export function isCelTransformKind(kind: unknown): kind is CelTransformKind {
  return kind === "flipX" || kind === "flipY" || kind === "rotateCW" || kind === "rotateCCW";
}

export function transformCel(pixels: Uint32Array, width: number, height: number, kind: CelTransformKind): Uint32Array {
  if (
    !isCelTransformKind(kind) || !Number.isSafeInteger(width) || !Number.isSafeInteger(height) ||
    width < 1 || height < 1 || pixels.length !== width * height
  ) {
    throw new Error("Invalid canvas transform");
  }
  switch (kind) {
    case "flipX":
      return flipCel(pixels, width, height, "horizontal");
    case "flipY":
      return flipCel(pixels, width, height, "vertical");
    case "rotateCW":
      return quarterTurnCel(pixels, width, height, "clockwise");
    case "rotateCCW":
      return quarterTurnCel(pixels, width, height, "counterclockwise");
  }
}
