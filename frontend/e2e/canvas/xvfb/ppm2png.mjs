// Binary PPM (P6) to PNG, optionally cropped: node ppm2png.mjs in.ppm out.png [x y w h]
import { readFileSync, writeFileSync } from "node:fs";
import { crc32, deflateSync } from "node:zlib";

const [input, output, ...crop] = process.argv.slice(2);
const data = readFileSync(input);
const header = data.subarray(0, 64).toString("latin1").match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
if (!header) throw new Error("not a P6 image");
const [, w, h] = header.map(Number);
const pixels = data.subarray(header[0].length);
const [cx, cy, cw, ch] = crop.length === 4 ? crop.map(Number) : [0, 0, w, h];
const rows = Buffer.alloc((cw * 3 + 1) * ch);
for (let y = 0; y < ch; y++) {
  rows[y * (cw * 3 + 1)] = 0;
  pixels.copy(rows, y * (cw * 3 + 1) + 1, ((cy + y) * w + cx) * 3, ((cy + y) * w + cx + cw) * 3);
}
const chunk = (type, body) => {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(body.length);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([Buffer.from(type), body])) >>> 0);
  return Buffer.concat([length, Buffer.from(type), body, crc]);
};
const ihdr = Buffer.alloc(13);
ihdr.writeUInt32BE(cw, 0);
ihdr.writeUInt32BE(ch, 4);
ihdr.set([8, 2, 0, 0, 0], 8);
writeFileSync(output, Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk("IHDR", ihdr), chunk("IDAT", deflateSync(rows)), chunk("IEND", Buffer.alloc(0))]));
