/**
 * Putting frames on the canvas's drawing surface.
 *
 * The surface holds one device pixel per document pixel; zoom is CSS only.
 * A stroke is drawn incrementally: the layers under the painted one are
 * composited once per stroke, and each pointer move blends the painted layer
 * and those above it again only inside the rectangle the move can change.
 * Every pixel goes through the same blend as a full composite, in the same
 * order, so the result is bit for bit what a full redraw would show.
 */
import { blendCelInto } from "../model/blend";
import type { Project } from "../model/document";
import type { Rect } from "../model/algorithms/geometry";
import { drawOverUnderlay, onionUnderlay, type OnionLayer, type OnionStyle } from "./overlays";

const LITTLE_ENDIAN = new Uint8Array(new Uint32Array([0x01020304]).buffer)[0] === 0x04;

/** The same memory as signed words: see `blendCelInto` for why hot loops use these. */
const signed = (words: Uint32Array): Int32Array => new Int32Array(words.buffer, words.byteOffset, words.length);

/** Writes pixels 0xRRGGBBAA as RGBA bytes into a 32-bit view of image data. */
export function writeRgba(target: Uint32Array, source: Uint32Array, from: number, to: number): void {
  if (LITTLE_ENDIAN) {
    const into = signed(target);
    const words = signed(source);
    for (let i = from; i < to; i++) {
      const p = words[i];
      into[i] = (p >>> 24) | ((p >>> 8) & 0xff00) | ((p << 8) & 0xff0000) | (p << 24);
    }
  } else {
    target.set(source.subarray(from, to), from);
  }
}

/**
 * RGBA image data of pixel arrays that never change once shown (composites).
 * An array shown for the first time is converted into one buffer shared by
 * all such arrays: at 1024 x 1024 a new one per frame is 4 MiB of garbage.
 * An array shown again (a played animation goes round the same frames) gets
 * a buffer of its own, kept as long as the array lives, and is not converted
 * again.
 */
export class RgbaImages {
  private shared: ImageData | null = null;
  private readonly once = new WeakSet<Uint32Array>();
  private readonly again = new WeakMap<Uint32Array, ImageData>();

  constructor(private readonly create: (width: number, height: number) => ImageData) {}

  /** The image data of `pixels`, an unchanging array of width x height pixels. */
  of(pixels: Uint32Array, width: number, height: number): ImageData {
    const kept = this.again.get(pixels);
    if (kept && kept.width === width && kept.height === height) return kept;
    let image: ImageData;
    if (this.once.has(pixels)) {
      image = this.create(width, height);
      this.again.set(pixels, image);
    } else {
      this.once.add(pixels);
      if (!this.shared || this.shared.width !== width || this.shared.height !== height) this.shared = this.create(width, height);
      image = this.shared;
    }
    writeRgba(new Uint32Array(image.data.buffer), pixels, 0, pixels.length);
    return image;
  }
}

function visibleLayer(doc: Project, index: number): boolean {
  const layer = doc.layers[index];
  return layer.visible && layer.opacity !== 0;
}

/**
 * The composite of one frame kept up to date while one layer of it is
 * painted. `image` is the frame's composite; `display` the composite over
 * the onion underlay (the same array without one).
 */
export class StrokeCompositor {
  readonly below: Uint32Array;
  readonly image: Uint32Array;
  readonly display: Uint32Array;

  constructor(
    readonly doc: Project,
    readonly frameIndex: number,
    readonly layerIndex: number,
    readonly underlay: Uint32Array | null,
  ) {
    const size = doc.width * doc.height;
    const cels = doc.frames[frameIndex].cels;
    this.below = new Uint32Array(size);
    for (let l = 0; l < layerIndex; l++) {
      if (visibleLayer(doc, l)) blendCelInto(this.below, cels[l], doc.layers[l].opacity, doc.layers[l].blendMode ?? "normal");
    }
    this.image = this.below.slice();
    for (let l = layerIndex; l < doc.layers.length; l++) {
      if (visibleLayer(doc, l)) blendCelInto(this.image, cels[l], doc.layers[l].opacity, doc.layers[l].blendMode ?? "normal");
    }
    if (underlay) {
      this.display = new Uint32Array(size);
      drawOverUnderlay(this.display, underlay, this.image, 0, size);
    } else {
      this.display = this.image;
    }
  }

  /** Whether this compositor still describes the frame and layer shown. */
  matches(doc: Project, frameIndex: number, layerIndex: number, underlay: Uint32Array | null): boolean {
    return this.doc === doc && this.frameIndex === frameIndex && this.layerIndex === layerIndex && this.underlay === underlay &&
      this.image.length === doc.width * doc.height;
  }

  /**
   * Recomposites the rectangle (inside the canvas) from the cached layers
   * below. The rectangle is packed into scratch buffers so each layer is one
   * blend call: a call per row costs more in its set-up than in its pixels.
   */
  update(rect: Rect): void {
    const { doc, frameIndex, layerIndex } = this;
    const width = doc.width;
    const cels = doc.frames[frameIndex].cels;
    const count = rect.width * rect.height;
    if (this.target.length < count) {
      this.target = new Uint32Array(count);
      this.source = new Uint32Array(count);
    }
    const target = this.target.subarray(0, count);
    const source = this.source.subarray(0, count);
    const pack = (from: Uint32Array, into: Uint32Array) => {
      for (let row = 0; row < rect.height; row++) {
        const start = (rect.y + row) * width + rect.x;
        into.set(from.subarray(start, start + rect.width), row * rect.width);
      }
    };
    pack(this.below, target);
    for (let l = layerIndex; l < doc.layers.length; l++) {
      if (!visibleLayer(doc, l)) continue;
      pack(cels[l], source);
      blendCelInto(target, source, doc.layers[l].opacity, doc.layers[l].blendMode ?? "normal");
    }
    for (let row = 0; row < rect.height; row++) {
      const start = (rect.y + row) * width + rect.x;
      this.image.set(target.subarray(row * rect.width, (row + 1) * rect.width), start);
      if (this.underlay) drawOverUnderlay(this.display, this.underlay, this.image, start, start + rect.width);
    }
  }

  private target = new Uint32Array(0);
  private source = new Uint32Array(0);
}

/** The onion underlay of a set of onion layers, recomputed only when a layer's pixels, kind or opacity change. */
export class UnderlayCache {
  private key: Array<unknown> = [];
  private value: Uint32Array | null = null;

  get(length: number, layers: readonly OnionLayer[], style: OnionStyle): Uint32Array | null {
    if (layers.length === 0) return null;
    const key: unknown[] = [length, style];
    for (const layer of layers) key.push(layer.pixels, layer.kind, layer.opacity);
    if (this.value && key.length === this.key.length && key.every((part, i) => part === this.key[i])) return this.value;
    this.key = key;
    this.value = onionUnderlay(length, layers, style);
    return this.value;
  }
}

/**
 * The drawing surface and the gesture overlay of a canvas: puts whole frames
 * or changed rectangles on the bitmap, repeated 3 x 3 in tile mode.
 */
export class SurfacePainter {
  private image: ImageData | null = null;
  private words: Uint32Array | null = null;
  private offscreen: HTMLCanvasElement | null = null;
  private readonly frames = new RgbaImages((width, height) => new ImageData(width, height));

  constructor(
    private readonly canvas: HTMLCanvasElement,
    private readonly overlay: HTMLCanvasElement | null,
  ) {}

  private context(canvas: HTMLCanvasElement): CanvasRenderingContext2D | null {
    try {
      return canvas.getContext("2d");
    } catch {
      return null;
    }
  }

  /** Makes the surfaces (width x tiles) by (height x tiles); answers whether the bitmap was resized. */
  resize(width: number, height: number, tiles: number): boolean {
    const bw = width * tiles;
    const bh = height * tiles;
    let changed = false;
    for (const surface of [this.canvas, this.overlay]) {
      if (surface && (surface.width !== bw || surface.height !== bh)) {
        surface.width = bw;
        surface.height = bh;
        changed = true;
      }
    }
    if (!this.image || this.image.width !== width || this.image.height !== height) {
      this.image = typeof ImageData === "undefined" ? null : new ImageData(width, height);
      this.words = this.image ? new Uint32Array(this.image.data.buffer) : null;
      changed = true;
    }
    return changed;
  }

  /**
   * Draws the pixels (document-sized) within the rectangle, or whole.
   * `unchanging` says the array will never change (a composite), so its
   * conversion may be kept for the next time it is drawn.
   */
  draw(pixels: Uint32Array, width: number, height: number, tiles: number, rect: Rect | null = null, unchanging = false): void {
    this.resize(width, height, tiles);
    const ctx = this.context(this.canvas);
    if (!ctx || !this.image || !this.words) return;
    const r = rect ?? { x: 0, y: 0, width, height };
    let image = this.image;
    if (unchanging && rect === null) {
      image = this.frames.of(pixels, width, height);
    } else {
      for (let y = r.y; y < r.y + r.height; y++) {
        const from = y * width + r.x;
        writeRgba(this.words, pixels, from, from + r.width);
      }
    }
    if (tiles === 1) {
      ctx.putImageData(image, 0, 0, r.x, r.y, r.width, r.height);
      return;
    }
    if (!this.offscreen) this.offscreen = document.createElement("canvas");
    const off = this.offscreen;
    if (off.width !== width || off.height !== height) {
      off.width = width;
      off.height = height;
    }
    const offCtx = this.context(off);
    if (!offCtx) return;
    offCtx.putImageData(image, 0, 0, r.x, r.y, r.width, r.height);
    ctx.imageSmoothingEnabled = false;
    for (let row = 0; row < 3; row++) {
      for (let column = 0; column < 3; column++) {
        const dx = column * width + r.x;
        const dy = row * height + r.y;
        ctx.clearRect(dx, dy, r.width, r.height);
        ctx.drawImage(off, r.x, r.y, r.width, r.height, dx, dy, r.width, r.height);
      }
    }
  }

  clearOverlay(): void {
    if (!this.overlay) return;
    const ctx = this.context(this.overlay);
    ctx?.clearRect(0, 0, this.overlay.width, this.overlay.height);
  }

  /** Fills document pixels on the overlay in every tile, each in its colour, at the opacity. */
  fillOverlay(indices: Int32Array, color: (index: number) => string, opacity: number, width: number, tiles: number): void {
    if (!this.overlay) return;
    const ctx = this.context(this.overlay);
    if (!ctx) return;
    ctx.save();
    ctx.globalAlpha = opacity;
    const height = this.overlay.height / tiles;
    let lastColor = "";
    for (let k = 0; k < indices.length; k++) {
      const index = indices[k];
      const x = index % width;
      const y = (index - x) / width;
      const c = color(index);
      if (c !== lastColor) {
        ctx.fillStyle = c;
        lastColor = c;
      }
      for (let row = 0; row < tiles; row++) {
        for (let column = 0; column < tiles; column++) ctx.fillRect(x + column * width, y + row * height, 1, 1);
      }
    }
    ctx.restore();
  }
}
