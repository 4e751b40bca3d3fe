/**
 * Writes random documents with the page's own project writer, one project text
 * per line, so that the native reader's tests can check that it accepts every
 * text the page writes. Seeded, so a rerun writes the same file unless the
 * writer changed. Run by write-page-projects.sh.
 */
import { writeFileSync } from "node:fs";

import { parseProject, serializeProject } from "../../frontend/model/project-format";
import type { AnimationTag, BlendMode, Layer, Project, TagDirection } from "../../frontend/model/document";
import { normalizeName, trimTagName, truncateCodeUnits } from "../../frontend/model/text";

const DOCUMENTS = 200;

// mulberry32: small, fast and reproducible.
let seed = 0x6b61_6472;
function random(): number {
  seed = (seed + 0x6d2b79f5) | 0;
  let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
  t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}
const below = (n: number) => Math.floor(random() * n);
const pick = <T>(items: readonly T[]): T => items[below(items.length)];

// Pieces that stress escaping, UTF-8 and UTF-16 counting and white space rules.
const PIECES = [
  "a", "Z", "7", " ", "-", "_", "\u00e4", "\u4e00", "\u{1F600}", "\n", "\t", "\"", "\\", "/", "\u0001", "\u001f",
  "\u007f", "\u0085", "\u00a0", "\u2028", "\u2029", "\u3000", "\ufeff", "\u200b", "\ud800", "\udfff", "Walk", "run",
];

function randomText(maxPieces: number): string {
  let text = "";
  const count = below(maxPieces + 1);
  for (let i = 0; i < count; i++) text += pick(PIECES);
  return text;
}

function uniqueId(index: number): string {
  // Ids keep any text of 1..128 code units; the index keeps them apart.
  const long = random() < 0.1;
  const body = long ? "x".repeat(124) + randomText(4) : randomText(6);
  return truncateCodeUnits(normalizeName(body, 125) + "#" + index, 128);
}

const OPACITIES = [0, 1, 0.5, 0.35, 1e-7, 0.1 + 0.2, 1 / 3, 5e-324, 0.999999999999];
const BLEND_MODES: BlendMode[] = ["normal", "multiply", "screen", "add"];
const DIRECTIONS: TagDirection[] = ["forward", "reverse", "pingpong"];

function randomDocument(): Project {
  const width = 1 + below(6);
  const height = 1 + below(6);
  const layers: Layer[] = [];
  for (let i = 0, n = 1 + below(4); i < n; i++) {
    const layer: Layer = {
      id: uniqueId(i),
      name: normalizeName(randomText(random() < 0.05 ? 300 : 8), 256),
      visible: random() < 0.8,
      locked: random() < 0.2,
      opacity: random() < 0.5 ? pick(OPACITIES) : random(),
    };
    if (random() < 0.5) layer.blendMode = pick(BLEND_MODES);
    layers.push(layer);
  }
  const frames = [];
  for (let i = 0, n = 1 + below(4); i < n; i++) {
    const cels = layers.map(() => {
      const cel = new Uint32Array(width * height);
      for (let p = 0; p < cel.length; p++) cel[p] = pick([0, 0xffffffff, 0xff0000ff, below(2 ** 32)]);
      return cel;
    });
    frames.push({ id: uniqueId(i), durationMs: pick([10, 100, 10000, 10 + below(9991)]), cels });
  }
  const doc: Project = {
    format: "kadro",
    version: 5,
    name: normalizeName(randomText(random() < 0.05 ? 300 : 10), 256),
    width,
    height,
    layers,
    frames,
  };
  const tagChoice = random();
  if (tagChoice < 0.2) doc.tags = [];
  else if (tagChoice < 0.7) {
    const tags: AnimationTag[] = [];
    for (let i = 0, n = 1 + below(3); i < n; i++) {
      const name = trimTagName(truncateCodeUnits(trimTagName(normalizeName(randomText(8), 36)) + " " + i, 40));
      const frameIds = frames.filter(() => random() < 0.6).map((frame) => frame.id);
      if (frameIds.length === 0) frameIds.push(frames[0].id);
      const direction = random() < 0.5 ? pick(DIRECTIONS) : undefined;
      // Tags made by the engine carry their direction ahead of the id.
      const tag: AnimationTag = direction && random() < 0.5
        ? { direction, id: uniqueId(i), name, frameIds }
        : { id: uniqueId(i), name, frameIds, ...(direction ? { direction } : {}) };
      tags.push(tag);
    }
    doc.tags = tags;
  }
  return doc;
}

const lines: string[] = [];
for (let i = 0; i < DOCUMENTS; i++) {
  const text = serializeProject(randomDocument());
  parseProject(text); // the page must accept its own text before the native side is asked to
  if (text.includes("\n")) throw new Error("a project text must not hold a raw line break");
  lines.push(text);
}
writeFileSync(process.argv[2], lines.join("\n") + "\n");
