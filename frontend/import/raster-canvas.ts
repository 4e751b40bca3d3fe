/** Pixels onto canvases, for the import dialogs' previews. */
import { pixelsToRgba } from "../model/document";

/** Puts width x height pixels (0xRRGGBBAA) at the canvas's origin; nothing where it has no 2D context. */
export function putPixels(canvas: HTMLCanvasElement, pixels: Uint32Array, width: number, height: number): void {
  let context: CanvasRenderingContext2D | null = null;
  try {
    context = canvas.getContext("2d");
  } catch {
    context = null;
  }
  if (!context) return;
  const image = context.createImageData(width, height);
  image.data.set(pixelsToRgba(pixels));
  context.putImageData(image, 0, 0);
}
