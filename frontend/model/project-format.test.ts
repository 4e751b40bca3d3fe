import { describe, expect, it } from "vitest";
import { BLEND_MODES } from "./blend";
import { TAG_DIRECTIONS, createProject, type Project } from "./document";
import { needsCodecWorker, parseProject, parseProjectUtf8, serializeProject, serializeProjectUtf8 } from "./project-format";
import { randomInt, seededRandom } from "./test-random";

const TWO_BY_ONE =
  '{"format":"kadro","version":5,"name":"a","width":2,"height":1,"layers":[{"id":"L","name":"x","visible":true,"locked":false,"opacity":1}],"frames":[{"id":"F","durationMs":100,"cels":[[4278190335,0]]}]}';

function twoByOne(): Project {
  return {
    format: "kadro",
    version: 5,
    name: "a",
    width: 2,
    height: 1,
    layers: [{ id: "L", name: "x", visible: true, locked: false, opacity: 1 }],
    frames: [{ id: "F", durationMs: 100, cels: [Uint32Array.of(0xff0000ff, 0)] }],
  };
}

/** A valid version-5 file as a plain object, for cases to break. */
function file(): Record<string, any> {
  return {
    format: "kadro",
    version: 5,
    name: "doc",
    width: 2,
    height: 1,
    layers: [
      { id: "a", name: "", visible: true, locked: false, opacity: 1 },
      { id: "b", name: "", visible: true, locked: false, opacity: 0.5, blendMode: "add" },
    ],
    tags: [{ id: "t", name: "walk", frameIds: ["f2", "f1"], direction: "pingpong" }],
    frames: [
      { id: "f1", durationMs: 100, cels: [[1, 2], [3, 4]] },
      { id: "f2", durationMs: 10000, cels: [[0, 4294967295], [0, 0]] },
    ],
  };
}

function edited(edit: (f: Record<string, any>) => void): string {
  const f = file();
  edit(f);
  return JSON.stringify(f);
}

describe("serializeProject", () => {
  it("writes the 2x1 example exactly", () => {
    expect(serializeProject(twoByOne())).toBe(TWO_BY_ONE);
    expect(TWO_BY_ONE).toHaveLength(200);
  });

  it("writes an empty tag list after the layers and reads it back empty", () => {
    const doc = twoByOne();
    doc.tags = [];
    const text = serializeProject(doc);
    expect(text).toContain('"opacity":1}],"tags":[],"frames":[');
    expect(parseProject(text).tags).toEqual([]);
  });

  it("keeps each record's own key order and writes only the format's keys", () => {
    const doc = twoByOne();
    doc.layers[0] = { ...doc.layers[0], blendMode: "normal", extra: 1 } as never;
    doc.tags = [{ direction: "reverse", id: "T", name: "run", frameIds: ["F"] } as never];
    const text = serializeProject(doc);
    expect(text).toContain('"opacity":1,"blendMode":"normal"}]');
    expect(text).toContain('"tags":[{"direction":"reverse","id":"T","name":"run","frameIds":["F"]}]');
    expect(text).not.toContain("extra");
  });

  it.each([
    ["control characters and quotes", 'a\u0001"\\\n\t\b\f\r\u007f', '"a\\u0001\\"\\\\\\n\\t\\b\\f\\r\u007f"'],
    ["astral and separators as themselves", "\u{1F600}\u2028", '"\u{1F600}\u2028"'],
    ["a lone surrogate as U+FFFD", "x\uD800", '"x\uFFFD"'],
  ])("escapes names: %s", (_what, name, written) => {
    const doc = twoByOne();
    doc.name = name;
    expect(serializeProject(doc)).toContain(`"name":${written},"width"`);
  });

  it("writes opacity in its shortest form", () => {
    const doc = twoByOne();
    doc.layers[0].opacity = 0.35;
    expect(serializeProject(doc)).toContain('"opacity":0.35}');
  });

  it("joins cel runs into one plain list", () => {
    const doc = createProject(200, 100);
    doc.frames[0].cels[0].fill(7);
    const text = serializeProject(doc);
    const cel = JSON.parse(text).frames[0].cels[0];
    expect(cel).toHaveLength(20000);
    expect(cel.every((v: number) => v === 7)).toBe(true);
  });
});

describe("parseProject", () => {
  it("reads a version-1 image as one layer and one 100 ms frame and writes it as version 5", () => {
    const doc = parseProject('{"format":"kadro","version":1,"name":"old","width":2,"height":1,"pixels":[4278190335,0],"extra":true}');
    expect(doc.layers).toHaveLength(1);
    expect(doc.layers[0]).toMatchObject({ name: "", visible: true, locked: false, opacity: 1 });
    expect(doc.frames).toHaveLength(1);
    expect(doc.frames[0].durationMs).toBe(100);
    expect(Array.from(doc.frames[0].cels[0])).toEqual([0xff0000ff, 0]);
    expect("tags" in doc).toBe(false);
    const written = JSON.parse(serializeProject(doc));
    expect(written.version).toBe(5);
    expect(written.pixels).toBeUndefined();
    expect(written.frames[0].cels).toEqual([[4278190335, 0]]);
  });

  it("drops unknown keys at every level and accepts whole numbers written with a fraction", () => {
    const text = edited((f) => {
      f.extra = 1;
      f.layers[0].extra = 1;
      f.frames[0].extra = 1;
      f.tags[0].extra = 1;
    })
      .replace('"durationMs":100', '"durationMs":1e2')
      .replace("[1,2]", "[1.0,2e0]");
    const doc = parseProject(text);
    expect(Object.keys(doc)).toEqual(["format", "version", "name", "width", "height", "layers", "frames", "tags"]);
    expect(Object.keys(doc.layers[0])).toEqual(["id", "name", "visible", "locked", "opacity"]);
    expect(Object.keys(doc.frames[0])).toEqual(["id", "durationMs", "cels"]);
    expect(Object.keys(doc.tags![0])).toEqual(["id", "name", "frameIds", "direction"]);
    expect(doc.frames[0].durationMs).toBe(100);
    expect(Array.from(doc.frames[0].cels[0])).toEqual([1, 2]);
  });

  it("lets the last of a repeated key count", () => {
    expect(parseProject(TWO_BY_ONE.replace('"name":"a"', '"name":"a","name":"b"')).name).toBe("b");
  });

  it("accepts a layer and a frame sharing an id", () => {
    expect(() => parseProject(edited((f) => (f.layers[0].id = "f1")))).not.toThrow();
  });

  it("turns lone surrogates in names into U+FFFD and keeps ids as written", () => {
    const doc = parseProject(edited((f) => {
      f.name = "n\uD800";
      f.layers[0].id = "\uDC00";
      f.tags[0].name = "w\uD800";
    }));
    expect(doc.name).toBe("n\uFFFD");
    expect(doc.layers[0].id).toBe("\uDC00");
    expect(doc.tags![0].name).toBe("w\uFFFD");
  });

  it("tells ids apart by their lone surrogates and writes them back unchanged", () => {
    const text = edited((f) => {
      f.frames[0].id = "\uD800";
      f.frames[1].id = "\uDC00";
      f.tags[0].frameIds = ["\uDC00", "\uD800"];
      f.layers[0].id = "\uDC00\uD800";
    });
    const doc = parseProject(text);
    expect(doc.frames.map((frame) => frame.id)).toEqual(["\uD800", "\uDC00"]);
    expect(doc.tags![0].frameIds).toEqual(["\uDC00", "\uD800"]);
    const written = serializeProject(doc);
    expect(written).toContain('"id":"\\udc00\\ud800"');
    expect(written).toContain('"frameIds":["\\udc00","\\ud800"]');
    expect(parseProject(written)).toEqual(doc);
    expect(parseProjectUtf8(serializeProjectUtf8(doc))).toEqual(doc);
  });

  const long = (n: number) => "x".repeat(n);
  it.each<[string, string, string | null]>([
    ["layer id of 128 code units", edited((f) => (f.layers[0].id = long(128))), null],
    ["layer id of 129 code units", edited((f) => (f.layers[0].id = long(129))), "Invalid layer"],
    ["tag name of 40 code units", edited((f) => (f.tags[0].name = long(40))), null],
    ["tag name of 41 code units", edited((f) => (f.tags[0].name = long(41))), "Invalid animation tag"],
    ["name of 256 code units", edited((f) => (f.name = "\u{1F600}".repeat(128))), null],
    ["name of 257 code units", edited((f) => (f.name = long(255) + "\u{1F600}")), "Unsupported project format"],
    ["duration 10", edited((f) => (f.frames[0].durationMs = 10)), null],
    ["duration 9", edited((f) => (f.frames[0].durationMs = 9)), "Invalid frame"],
    ["duration 10001", edited((f) => (f.frames[0].durationMs = 10001)), "Invalid frame"],
    ["side 1024", edited((f) => { f.width = 1024; f.frames.forEach((fr: any) => (fr.cels = [Array(1024).fill(0), Array(1024).fill(0)])); }), null],
  ])("limit: %s", (_what, text, error) => {
    if (error === null) expect(() => parseProject(text)).not.toThrow();
    else expect(() => parseProject(text)).toThrow(error);
  });

  it.each<[string, string, string]>([
    ["a leading byte-order mark in text", "\uFEFF" + TWO_BY_ONE, "JSON"],
    ["text after the value", TWO_BY_ONE + "x", "JSON"],
    ["a top-level array", "[1]", "Unsupported project format"],
    ["null", "null", "Unsupported project format"],
    ["another format", edited((f) => (f.format = "kadro2")), "Unsupported project format"],
    ["version 6", edited((f) => (f.version = 6)), "Unsupported project format"],
    ["version as text", edited((f) => (f.version = "5")), "Unsupported project format"],
    ["version checked before dimensions", edited((f) => { f.version = 0; f.width = "x"; }), "Unsupported project format"],
    ["name missing", edited((f) => delete f.name), "Unsupported project format"],
    ["width missing", edited((f) => delete f.width), "Missing dimensions"],
    ["height as text", edited((f) => (f.height = "1")), "Missing dimensions"],
    ["width 0", edited((f) => (f.width = 0)), "Invalid document dimensions"],
    ["width 1025", edited((f) => (f.width = 1025)), "Invalid document dimensions"],
    ["width 1.5", edited((f) => (f.width = 1.5)), "Invalid document dimensions"],
    ["v1 with layers", '{"format":"kadro","version":1,"name":"","width":1,"height":1,"pixels":[0],"layers":null}', "Invalid v1 project"],
    ["v1 with tags", '{"format":"kadro","version":1,"name":"","width":1,"height":1,"pixels":[0],"tags":[]}', "Invalid v1 project"],
    ["v1 without pixels", '{"format":"kadro","version":1,"name":"","width":1,"height":1}', "Invalid pixel data"],
    ["v1 pixels too short", '{"format":"kadro","version":1,"name":"","width":2,"height":1,"pixels":[0]}', "Invalid pixel data"],
    ["pixels in v5", edited((f) => (f.pixels = [0, 0])), "Invalid project structure"],
    ["no layers", edited((f) => delete f.layers), "Invalid project structure"],
    ["no frames", edited((f) => delete f.frames), "Invalid project structure"],
    ["empty layers", edited((f) => (f.layers = [])), "Invalid project structure"],
    ["33 layers", edited((f) => (f.layers = Array(33).fill(f.layers[0]))), "Invalid project structure"],
    ["129 frames", edited((f) => (f.frames = Array(129).fill(f.frames[0]))), "Invalid project structure"],
    ["layer not an object", edited((f) => (f.layers[0] = 1)), "Invalid layer"],
    ["duplicate layer ids", edited((f) => (f.layers[1].id = "a")), "Invalid layer"],
    ["empty layer id", edited((f) => (f.layers[0].id = "")), "Invalid layer"],
    ["visible as number", edited((f) => (f.layers[0].visible = 1)), "Invalid layer"],
    ["opacity above 1", edited((f) => (f.layers[0].opacity = 1.01)), "Invalid layer"],
    ["opacity missing", edited((f) => delete f.layers[0].opacity), "Invalid layer"],
    ["blend mode before v5", edited((f) => { f.version = 4; }), "Invalid layer"],
    ["unknown blend mode", edited((f) => (f.layers[1].blendMode = "overlay")), "Invalid layer"],
    ["null blend mode", edited((f) => (f.layers[1].blendMode = null)), "Invalid layer"],
    ["duplicate frame ids", edited((f) => (f.frames[1].id = "f1")), "Invalid frame"],
    ["duration not whole", edited((f) => (f.frames[0].durationMs = 100.5)), "Invalid frame"],
    ["one cel too few", edited((f) => f.frames[0].cels.pop()), "Invalid frame"],
    ["a cel too short", edited((f) => f.frames[0].cels[0].pop()), "Invalid pixel data"],
    ["pixel 4294967296", edited((f) => (f.frames[0].cels[0][0] = 4294967296)), "Invalid pixel data"],
    ["pixel -1", edited((f) => (f.frames[0].cels[0][0] = -1)), "Invalid pixel data"],
    ["pixel 0.5", edited((f) => (f.frames[0].cels[0][0] = 0.5)), "Invalid pixel data"],
    ["pixel as text", edited((f) => (f.frames[0].cels[0][0] = "1")), "Invalid pixel data"],
    ["empty tags in v2", edited((f) => { f.version = 2; f.layers[1].blendMode = undefined; f.tags = []; }), "Tags require project v3"],
    ["tags not an array", edited((f) => (f.tags = {})), "Invalid animation tags"],
    ["tags null", edited((f) => (f.tags = null)), "Invalid animation tags"],
    ["33 tags", edited((f) => (f.tags = Array.from({ length: 33 }, (_, i) => ({ id: `${i}`, name: `t${i}`, frameIds: ["f1"] })))), "Invalid animation tags"],
    ["direction before v4", edited((f) => { f.version = 3; f.layers[1].blendMode = undefined; }), "Invalid animation tag"],
    ["unknown direction", edited((f) => (f.tags[0].direction = "backwards")), "Invalid animation tag"],
    ["tag name with a leading space", edited((f) => (f.tags[0].name = " walk")), "Invalid animation tag"],
    ["tag name with a trailing U+0085", edited((f) => (f.tags[0].name = "walk\u0085")), "Invalid animation tag"],
    ["tag name of spaces only", edited((f) => (f.tags[0].name = "   ")), "Invalid animation tag"],
    ["empty tag name", edited((f) => (f.tags[0].name = "")), "Invalid animation tag"],
    ["duplicate tag names", edited((f) => f.tags.push({ id: "u", name: "walk", frameIds: ["f1"] })), "Invalid animation tag"],
    ["duplicate tag ids", edited((f) => f.tags.push({ id: "t", name: "run", frameIds: ["f1"] })), "Invalid animation tag"],
    ["unknown tag frame", edited((f) => (f.tags[0].frameIds = ["f9"])), "Invalid animation tag"],
    ["tag frame twice", edited((f) => (f.tags[0].frameIds = ["f1", "f1"])), "Invalid animation tag"],
    ["tag without frames", edited((f) => (f.tags[0].frameIds = [])), "Invalid animation tag"],
    ["layer id as tag frame", edited((f) => (f.tags[0].frameIds = ["a"])), "Invalid animation tag"],
  ])("refuses %s", (_what, text, error) => {
    if (error === "JSON") expect(() => parseProject(text)).toThrow(SyntaxError);
    else expect(() => parseProject(text)).toThrow(new Error(error));
  });

  it("refuses a text over 64 MiB of UTF-8 before parsing it, and reads one of exactly 64 MiB", () => {
    // 22,369,621 three-byte characters make 67,108,863 bytes.
    const threeByte = "\u4e00".repeat(22369621);
    expect(() => parseProject(threeByte + "ab")).toThrow("Project too large");
    expect(() => parseProject(threeByte + "\u{1F600}")).toThrow("Project too large");
    expect(() => parseProject(threeByte + "a")).toThrow(SyntaxError);
  });
});

describe("parseProjectUtf8", () => {
  const encode = (text: string) => new TextEncoder().encode(text);
  const decoderError = (() => {
    try {
      new TextDecoder("utf-8", { fatal: true }).decode(Uint8Array.of(0xff));
    } catch (error) {
      return (error as Error).message;
    }
    return "";
  })();

  it("drops a leading byte-order mark", () => {
    expect(parseProjectUtf8(Uint8Array.of(0xef, 0xbb, 0xbf, ...encode(TWO_BY_ONE))).name).toBe("a");
  });

  it.each([
    ["invalid UTF-8 after a JSON error", [...encode("{x"), 0xff]],
    ["invalid UTF-8 outside a string", [...encode(TWO_BY_ONE), 0xff]],
    ["invalid UTF-8 in a name after a bad layer", [...encode(TWO_BY_ONE.replace('"visible":true', '"visible":1').replace('"name":"x"', '"name":"')), 0xc3, 0x22, ...encode("}")]],
    ["an encoded surrogate", [...encode('{"name":"'), 0xed, 0xa0, 0x80, ...encode('"}')]],
  ])("gives the decoder's error first: %s", (_what, bytes) => {
    const read = () => parseProjectUtf8(Uint8Array.from(bytes));
    expect(read).toThrow(TypeError);
    expect(read).toThrow(decoderError);
  });

  it("reads a valid character outside a string as a JSON error", () => {
    expect(() => parseProjectUtf8(encode("é"))).toThrow(SyntaxError);
  });
});

describe("cell limit", () => {
  function limitText(width: number): string {
    const cel = "[" + Array(width * 32).fill("0").join(",") + "]";
    const cels = "[" + Array(32).fill(cel).join(",") + "]";
    const layers = Array.from({ length: 32 }, (_, i) => `{"id":"${i}","name":"","visible":true,"locked":false,"opacity":1}`).join(",");
    const frames = Array.from({ length: 128 }, (_, i) => `{"id":"${i}","durationMs":100,"cels":${cels}}`).join(",");
    return `{"format":"kadro","version":5,"name":"","width":${width},"height":32,"layers":[${layers}],"frames":[${frames}]}`;
  }

  // Large texts: generous time for slow, shared machines.
  it("accepts 32x32 with 32 layers and 128 frames and refuses one column more", { timeout: 60000 }, () => {
    const doc = parseProject(limitText(32));
    expect(doc.layers.length * doc.frames.length * 32 * 32).toBe(4194304);
    expect(needsCodecWorker(doc)).toBe(true);
    expect(() => parseProject(limitText(33))).toThrow("Invalid project structure");
  });
});

describe("round trip", () => {
  const ASTRAL_NAME = "\u{1F3A8}".repeat(128);

  function randomDocument(seed: number): Project {
    const random = seededRandom(seed);
    const width = 1 + randomInt(random, 9);
    const height = 1 + randomInt(random, 9);
    const doc = createProject(width, height, seed % 2 ? ASTRAL_NAME : `doc ${seed}`);
    const layerCount = 1 + randomInt(random, 5);
    doc.layers = Array.from({ length: layerCount }, (_, i) => {
      const layer: Project["layers"][0] = {
        id: i === 0 ? "\u{1F600}".repeat(64) : `layer-${i}`,
        name: i === 1 ? ASTRAL_NAME : `L${i} "quoted" \\ \n`,
        visible: random() < 0.5,
        locked: random() < 0.5,
        opacity: [0, 1, 0.5, 0.35, random()][randomInt(random, 5)],
      };
      if (i > 0) layer.blendMode = BLEND_MODES[i % 4];
      return layer;
    });
    doc.frames = Array.from({ length: 1 + randomInt(random, 6) }, (_, i) => ({
      id: `frame-${i}`,
      durationMs: 10 + randomInt(random, 9991),
      cels: doc.layers.map(() =>
        Uint32Array.from({ length: width * height }, () => [0, 0xffffffff, randomInt(random, 2 ** 32)][randomInt(random, 3)]),
      ),
    }));
    if (seed % 3 !== 0) {
      doc.tags = TAG_DIRECTIONS.map((direction, i) => {
        const tag: NonNullable<Project["tags"]>[0] = {
          id: `tag-${i}`,
          name: i === 0 ? "\u{1F600}".repeat(20) : `tag ${i}`,
          frameIds: doc.frames.filter(() => random() < 0.5).map((f) => f.id).reverse(),
        };
        if (tag.frameIds.length === 0) tag.frameIds = [doc.frames[0].id];
        if (i > 0) tag.direction = direction;
        return tag;
      });
    }
    return doc;
  }

  /** The writer's text built the plain way, with JSON.stringify over the same records. */
  function plainText(doc: Project): string {
    const record: Record<string, unknown> = { format: "kadro", version: 5, name: doc.name, width: doc.width, height: doc.height, layers: doc.layers };
    if (doc.tags) record.tags = doc.tags;
    record.frames = doc.frames.map((frame) => ({ id: frame.id, durationMs: frame.durationMs, cels: frame.cels.map((cel) => Array.from(cel)) }));
    return JSON.stringify(record);
  }

  it.each(Array.from({ length: 30 }, (_, seed) => seed))("document %s is written as JSON.stringify writes it and reads back equal", (seed) => {
    const doc = randomDocument(seed);
    const text = serializeProject(doc);
    expect(text).toBe(plainText(doc));
    expect(serializeProjectUtf8(doc)).toEqual(new TextEncoder().encode(text));
    expect(parseProject(text)).toEqual(doc);
    expect(parseProjectUtf8(serializeProjectUtf8(doc))).toEqual(doc);
  });

  it("writes text and bytes alike across many runs of pixel text", () => {
    const random = seededRandom(5);
    const doc = createProject(300, 200, "\u{1F3A8} runs");
    doc.frames[0].cels[0] = Uint32Array.from({ length: 60000 }, () => [0, 7, 4294967295, randomInt(random, 2 ** 32)][randomInt(random, 4)]);
    doc.frames.push({ id: "second", durationMs: 50, cels: [doc.frames[0].cels[0].slice().reverse()] });
    const text = serializeProject(doc);
    expect(text.length).toBeGreaterThan(2 * 256 * 1024);
    expect(text).toBe(plainText(doc));
    expect(new TextDecoder().decode(serializeProjectUtf8(doc))).toBe(text);
  });

  it("writes every decimal length of pixel values", () => {
    const doc = createProject(21, 1);
    const values = [0, 9, 10, 99, 100, 999, 1000, 9999, 10000, 99999, 100000, 999999, 1000000, 9999999, 10000000, 99999999, 100000000, 999999999, 1000000000, 2147483647, 2147483648];
    doc.frames[0].cels[0].set(values);
    doc.frames[0].cels[0][20] = 4294967295;
    expect(JSON.parse(serializeProject(doc)).frames[0].cels[0]).toEqual([...values.slice(0, 20), 4294967295]);
  });
});

describe("damaged files", () => {
  const MESSAGES = new Set([
    "Project too large", "Unsupported project format", "Missing dimensions", "Invalid document dimensions", "Invalid v1 project",
    "Invalid pixel data", "Invalid project structure", "Invalid layer", "Invalid frame", "Tags require project v3",
    "Invalid animation tags", "Invalid animation tag",
  ]);

  function expectSound(doc: Project): void {
    expect(doc.format).toBe("kadro");
    expect(doc.version).toBe(5);
    for (const frame of doc.frames) {
      expect(frame.cels).toHaveLength(doc.layers.length);
      for (const cel of frame.cels) expect(cel).toHaveLength(doc.width * doc.height);
    }
    const frameIds = new Set(doc.frames.map((frame) => frame.id));
    for (const tag of doc.tags ?? []) for (const id of tag.frameIds) expect(frameIds.has(id)).toBe(true);
    // What the reader accepts, the writer writes and the reader reads again unchanged.
    expect(parseProject(serializeProject(doc))).toEqual(doc);
  }

  function expectOwnOutcome(text: string): void {
    let doc: Project;
    try {
      doc = parseProject(text);
    } catch (error) {
      if (!(error instanceof SyntaxError)) expect(MESSAGES, `${(error as Error).message} for ${text}`).toContain((error as Error).message);
      return;
    }
    expectSound(doc);
  }

  const replacements: unknown[] = [null, 0, -1, 1.5, 4294967296, "", "x", "add", "pingpong", true, [], {}, [0, 0], ["f1"], [[0, 0], [0, 0]], { id: "z" }];

  function paths(value: unknown, prefix: (string | number)[] = []): (string | number)[][] {
    if (typeof value !== "object" || value === null) return [prefix];
    const keys: (string | number)[] = Array.isArray(value) ? value.map((_, i) => i) : Object.keys(value);
    return [prefix, ...keys.flatMap((key) => paths((value as Record<string | number, unknown>)[key], [...prefix, key]))];
  }

  it("reads a file with one value replaced, or fails with one of its own messages", () => {
    const random = seededRandom(21);
    const base = file();
    const all = paths(base).filter((path) => path.length > 0);
    for (let round = 0; round < 3000; round++) {
      const damaged = file();
      const path = all[randomInt(random, all.length)];
      let parent: any = damaged;
      for (const key of path.slice(0, -1)) parent = parent[key];
      const last = path[path.length - 1];
      if (random() < 0.2 && !Array.isArray(parent)) delete parent[last];
      else parent[last] = structuredClone(replacements[randomInt(random, replacements.length)]);
      expectOwnOutcome(JSON.stringify(damaged));
    }
  });

  it("reads a file with one character damaged, or fails with one of its own messages", () => {
    const random = seededRandom(22);
    const text = JSON.stringify(file());
    const pool = '[]{},:"\\-.e0123456789 \u00e9';
    for (let round = 0; round < 3000; round++) {
      const at = randomInt(random, text.length);
      const insert = pool[randomInt(random, pool.length)];
      expectOwnOutcome(random() < 0.5 ? text.slice(0, at) + insert + text.slice(at + 1) : text.slice(0, at) + text.slice(at + 1));
    }
  });
});
