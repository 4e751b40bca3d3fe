/**
 * Paint maths: the brush colour with its opacity, the three paint operations
 * and the lighten and darken tones.
 *
 * Every rounding here is to the nearest integer with halves up, done in
 * integer arithmetic on the exact fraction: a floating-point product such as
 * c * (1 - s / 100) can land a hair below a half and round the wrong way.
 */
import { blendPixel } from "../blend";
import type { Pixel } from "../document";
import { isHexColor, isIntegerIn } from "../values";

/** "over" composites the colour over the pixel, "replace" writes it, "erase" takes the colour's alpha off the pixel's. */
export type PaintOperation = "over" | "replace" | "erase";

export interface PaintColor {
  color: Pixel;
  operation: PaintOperation;
}

export type ToneMode = "lighten" | "darken";

/** numerator / denominator rounded half up; both are non-negative integers, the denominator positive. */
function roundedQuotient(numerator: number, denominator: number): number {
  return Math.floor((2 * numerator + denominator) / (2 * denominator));
}

/** The colour "#RRGGBB" with alpha opacity x alpha / 100; "Invalid brush color or opacity" otherwise. */
export function brushPixel(hex: string, opacity: number, alpha = 255): Pixel {
  if (!isHexColor(hex) || !isIntegerIn(opacity, 0, 100) || !isIntegerIn(alpha, 0, 255)) {
    throw new Error("Invalid brush color or opacity");
  }
  const rgb = Number.parseInt(hex.slice(1), 16);
  return ((rgb << 8) | roundedQuotient(opacity * alpha, 100)) >>> 0;
}

/**
 * The paint of a colour from the palette: composited over the pixels, or,
 * for a fully transparent colour, an eraser as strong as the brush opacity.
 */
export function resolveBrushColor(hex: string, alpha: number, opacity: number): PaintColor {
  const color = brushPixel(hex, opacity, alpha);
  if (alpha === 0) return { color: brushPixel("#000000", opacity), operation: "erase" };
  return { color, operation: "over" };
}

/** The pixel painted with the colour by the operation. */
export function applyPaint(pixel: Pixel, color: Pixel, operation: PaintOperation): Pixel {
  const colorAlpha = color & 0xff;
  switch (operation) {
    case "replace":
      return color >>> 0;
    case "erase": {
      if (colorAlpha === 0) return pixel >>> 0;
      const alpha = roundedQuotient((pixel & 0xff) * (255 - colorAlpha), 255);
      // A pixel erased to nothing loses its colour bits too.
      return alpha === 0 ? 0 : ((pixel & 0xffffff00) | alpha) >>> 0;
    }
    default:
      if (colorAlpha === 0) return pixel >>> 0;
      // Shortcuts of the blend: an opaque colour, or any colour over an empty
      // pixel, comes out as the colour itself.
      if (colorAlpha === 255 || (pixel & 0xff) === 0) return color >>> 0;
      return blendPixel(pixel, color);
  }
}

/**
 * The pixel lightened towards white or darkened towards black by `strength`
 * per cent; alpha is kept and a transparent pixel stays as it is. "Invalid
 * tone" for another mode or a strength outside 1..100.
 */
export function tonePixel(pixel: Pixel, mode: ToneMode, strength: number): Pixel {
  if ((mode !== "lighten" && mode !== "darken") || !isIntegerIn(strength, 1, 100)) {
    throw new Error("Invalid tone");
  }
  const alpha = pixel & 0xff;
  if (alpha === 0) return pixel >>> 0;
  // lighten: c + (255 - c) * s / 100 = (100c + (255 - c)s) / 100; darken: c(100 - s) / 100.
  const tone =
    mode === "lighten"
      ? (c: number) => roundedQuotient(100 * c + (255 - c) * strength, 100)
      : (c: number) => roundedQuotient(c * (100 - strength), 100);
  return ((tone(pixel >>> 24) << 24) | (tone((pixel >>> 16) & 0xff) << 16) | (tone((pixel >>> 8) & 0xff) << 8) | alpha) >>> 0;
}
