// The pages' icon is the brand mark drawn as vector shapes; it must show the
// same 16 x 16 cells as the program's icon (both come from tools/make-icons.mjs).
import { decode } from "fast-png";
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";

const root = resolve(import.meta.dirname, "../..");
const GRID = 16;

/** Paints the icon's paths (absolute M, relative h/v, z) onto a grid of "#rrggbb" cells, "" where none. */
function paintSvg(svg: string): string[] {
  const cells = new Array<string>(GRID * GRID).fill("");
  for (const [, fill, d] of svg.matchAll(/<path fill="(#[0-9a-f]{6})" d="([^"]*)"\/>/g)) {
    for (const [, x, y, w, h] of d.matchAll(/M(\d+) (\d+)h(\d+)v(\d+)h-\d+z/g)) {
      for (let row = +y; row < +y + +h; row++) {
        for (let col = +x; col < +x + +w; col++) cells[row * GRID + col] = fill;
      }
    }
  }
  return cells;
}

/** Samples the centre of each cell of the 256 x 256 brand icon: "#rrggbb", or "" where transparent. */
function sampleIcon(png: Uint8Array): string[] {
  const image = decode(png);
  const side = image.width / GRID;
  const cells: string[] = [];
  for (let row = 0; row < GRID; row++) {
    for (let col = 0; col < GRID; col++) {
      const at = ((row * side + side / 2) * image.width + col * side + side / 2) * 4;
      const [r, g, b, a] = image.data.slice(at, at + 4);
      cells.push(a === 0 ? "" : "#" + [r, g, b].map((c) => c.toString(16).padStart(2, "0")).join(""));
    }
  }
  return cells;
}

describe("page icon", () => {
  const svg = readFileSync(resolve(root, "frontend/public/favicon.svg"), "utf8");

  it("shows the brand mark cell for cell", () => {
    const icon = sampleIcon(readFileSync(resolve(root, "icons/icon.png")));
    expect(icon.filter((cell) => cell !== "").length).toBeGreaterThan(200);
    expect(paintSvg(svg)).toEqual(icon);
  });

  it("is a self-contained square SVG that stays sharp", () => {
    expect(svg).toMatch(/^<svg xmlns="http:\/\/www\.w3\.org\/2000\/svg" viewBox="0 0 16 16" shape-rendering="crispEdges">/);
    expect(svg).not.toMatch(/href|<script|<image|url\(/);
  });
});
