#!/usr/bin/env node
// Draws the brand mark — a pixel-art "V" with a pencil tip on a dark tile — on
// a 16x16 grid and writes every icon the program and the desktop use:
// icons/icon.png (256x256, 8-bit RGBA, embedded in the program), icons/icon.ico
// (seven sizes), the hicolor theme sizes and the pages' icon
// frontend/public/favicon.svg. Run again after changing the mark.
import { mkdirSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { deflateSync } from "node:zlib";

const repo = join(dirname(fileURLToPath(import.meta.url)), "..");
const root = join(repo, "icons");
const identifier = "app.vintra.editor";

// One letter a pixel: . transparent, o outline, b tile, v/w the V in two
// shades, p pencil, t pencil tip.
const mark = [
  "..oooooooooooo..",
  ".obbbbbbbbbbbbo.",
  "obbbbbbbbbbbbbbo",
  "obvvbbbbbbbbwwbo",
  "obvvbbbbbbbbwwbo",
  "obvvvbbbbbbwwwbo",
  "obbvvbbbbbbwwbbo",
  "obbvvvbbbbwwwbbo",
  "obbbvvbbbbwwbbbo",
  "obbbvvvbbwwwbbbo",
  "obbbbvvbbwwbbbbo",
  "obbbbvvvwwwbbpbo",
  "obbbbbvvwwbbptbo",
  "obbbbbbvwbbbttbo",
  ".obbbbbbbbbbbbo.",
  "..oooooooooooo..",
];
const colours = {
  ".": [0, 0, 0, 0],
  o: [0x0b, 0x0c, 0x10, 0xff],
  b: [0x17, 0x19, 0x1e, 0xff],
  v: [0x4f, 0xd1, 0xc5, 0xff],
  w: [0xf2, 0x6d, 0x9e, 0xff],
  p: [0xf7, 0xc9, 0x48, 0xff],
  t: [0xff, 0xf1, 0xd0, 0xff],
};

function render(side) {
  const rgba = Buffer.alloc(side * side * 4);
  for (let y = 0; y < side; y++) {
    for (let x = 0; x < side; x++) {
      const cell = mark[Math.floor((y * 16) / side)][Math.floor((x * 16) / side)];
      rgba.set(colours[cell], (y * side + x) * 4);
    }
  }
  return rgba;
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, "ascii");
  const tail = Buffer.alloc(4);
  tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, tail]);
}
function png(side) {
  const rgba = render(side);
  const rows = Buffer.alloc(side * (side * 4 + 1));
  for (let y = 0; y < side; y++) rgba.copy(rows, y * (side * 4 + 1) + 1, y * side * 4, (y + 1) * side * 4);
  const header = Buffer.alloc(13);
  header.writeUInt32BE(side, 0);
  header.writeUInt32BE(side, 4);
  header.set([8, 6, 0, 0, 0], 8); // 8-bit, RGBA, deflate, no filter method, no interlace
  const gamma = Buffer.alloc(4);
  gamma.writeUInt32BE(45455, 0);
  const density = Buffer.alloc(9);
  density.writeUInt32BE(2835, 0);
  density.writeUInt32BE(2835, 4);
  density[8] = 1;
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("sRGB", Buffer.from([0])),
    chunk("gAMA", gamma),
    chunk("pHYs", density),
    chunk("IDAT", deflateSync(rows, { level: 9 })),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}
function ico(sides) {
  const images = sides.map(png);
  const head = Buffer.alloc(6 + 16 * sides.length);
  head.writeUInt16LE(0, 0);
  head.writeUInt16LE(1, 2);
  head.writeUInt16LE(sides.length, 4);
  let offset = head.length;
  sides.forEach((side, i) => {
    const entry = 6 + 16 * i;
    head[entry] = side === 256 ? 0 : side;
    head[entry + 1] = side === 256 ? 0 : side;
    head.writeUInt16LE(1, entry + 4);
    head.writeUInt16LE(32, entry + 6);
    head.writeUInt32LE(images[i].length, entry + 8);
    head.writeUInt32LE(offset, entry + 12);
    offset += images[i].length;
  });
  return Buffer.concat([head, ...images]);
}

// The same grid as vector shapes, one path of rectangles a colour, painted in
// the order of `layers`. A layer may also cover the cells of later layers
// (which paint over it) where that takes fewer rectangles: so the outline and
// the tile are a handful of rectangles and the file stays small.
function svg() {
  const layers = ["o", "b", "v", "w", "p", "t"];
  const hex = ([r, g, b]) => "#" + [r, g, b].map((c) => c.toString(16).padStart(2, "0")).join("");
  // Runs of covered cells row by row; a run continues the rectangle above it
  // when both span the same columns.
  const shapes = (covered) => {
    const rects = [];
    let open = [];
    mark.forEach((row, y) => {
      const next = [];
      for (let x = 0; x < 16; ) {
        if (!covered.has(row[x])) { x++; continue; }
        const start = x;
        while (x < 16 && covered.has(row[x])) x++;
        const above = open.find((r) => r.x === start && r.w === x - start);
        if (above) { above.h++; next.push(above); }
        else { const r = { x: start, y, w: x - start, h: 1 }; rects.push(r); next.push(r); }
      }
      open = next;
    });
    return rects.map((r) => `M${r.x} ${r.y}h${r.w}v${r.h}h-${r.w}z`).join("");
  };
  const paths = layers.map((cell, depth) => {
    const own = shapes(new Set([cell]));
    const under = shapes(new Set(layers.slice(depth)));
    return `<path fill="${hex(colours[cell])}" d="${under.length < own.length ? under : own}"/>`;
  });
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16" shape-rendering="crispEdges">${paths.join("")}</svg>\n`;
}

const sides = [16, 24, 32, 48, 64, 128, 256];
writeFileSync(join(root, "icon.png"), png(256));
writeFileSync(join(root, "icon.ico"), ico(sides));
for (const side of sides) {
  const folder = join(root, "hicolor", `${side}x${side}`, "apps");
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, `${identifier}.png`), png(side));
}
mkdirSync(join(repo, "frontend", "public"), { recursive: true });
writeFileSync(join(repo, "frontend", "public", "favicon.svg"), svg());
