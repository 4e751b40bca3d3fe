import { describe, expect, it } from "vitest";
import { createProject, type Project } from "../model/document";
import { cIdentifier, validateCExport, writeCSource } from "./c-source";

function project(width: number, height: number, frames: number, name = "Hero Walk!"): Project {
  const doc = createProject(width, height, name);
  for (let i = 1; i < frames; i++) doc.frames.push({ id: `f${i}`, durationMs: 100 + i, cels: [new Uint32Array(width * height)] });
  return doc;
}

describe("cIdentifier", () => {
  it.each([
    ["Hero Walk!", "kadro_hero_walk"],
    ["像素", "kadro_sprite"],
    ["!!!", "kadro_sprite"],
    ["Café", "kadro_cafe"],
    ["__a__b__", "kadro_a_b"],
    ["x".repeat(60), `kadro_${"x".repeat(48)}`],
    [`${"a".repeat(47)} b`, `kadro_${"a".repeat(47)}_`],
  ])("%s gives %s", (name, id) => {
    expect(cIdentifier(name)).toBe(id);
  });
});

describe("writeCSource", () => {
  it("writes the macros, durations and frames in the exported order", () => {
    const doc = project(2, 2, 3);
    doc.frames[0].cels[0].set([0x11223344, 0, 0xffffffff, 0x01020380]);
    const text = writeCSource(doc, [0, 1, 2, 1]);
    expect(text).toBe(
      [
        "/* Kadro C export: 0xAABBGGRR, row-major visible composites. */",
        "#include <stdint.h>",
        "",
        "#define KADRO_HERO_WALK_FRAME_COUNT 4",
        "#define KADRO_HERO_WALK_FRAME_WIDTH 2",
        "#define KADRO_HERO_WALK_FRAME_HEIGHT 2",
        "",
        "static const uint32_t kadro_hero_walk_duration_ms[4] = { 100u, 101u, 102u, 101u };",
        "",
        "static const uint32_t kadro_hero_walk_data[4][4] = {",
        "  {",
        "    0x44332211u, 0x00000000u,",
        "    0xffffffffu, 0x80030201u",
        "  },",
        ...Array(3).fill(["  {", "    0x00000000u, 0x00000000u,", "    0x00000000u, 0x00000000u", "  },"]).flat().slice(0, -1),
        "  }",
        "};",
        "",
      ].join("\n"),
    );
  });

  it("writes a one-row frame without a trailing comma", () => {
    expect(writeCSource(project(1, 1, 1, "a"), [0])).toContain("[1][1] = {\n  {\n    0x00000000u\n  }\n};\n");
  });

  it("composes visible layers with their opacity", () => {
    const doc = project(1, 1, 1);
    doc.layers.push({ id: "top", name: "", visible: false, locked: false, opacity: 1 });
    doc.frames[0].cels.push(new Uint32Array([0xff0000ff]));
    doc.frames[0].cels[0][0] = 0x00ff00ff;
    expect(writeCSource(doc, [0])).toContain("    0xff00ff00u\n");
  });

  it("checks sizes and indices", () => {
    expect(() => validateCExport(project(1, 1, 1), new Array(254).fill(0))).not.toThrow();
    expect(() => validateCExport(project(1, 1, 1), new Array(255).fill(0))).toThrow("cExportInvalid");
    expect(() => validateCExport(project(1, 1, 1), [])).toThrow("cExportInvalid");
    expect(() => validateCExport(project(1, 1, 2), [2])).toThrow("cExportInvalid");
    expect(() => validateCExport(project(1, 1, 2), [0.5])).toThrow("cExportInvalid");
    const big = project(1024, 1024, 1);
    expect(() => validateCExport(big, [0, 0, 0, 0])).not.toThrow();
    expect(() => validateCExport(big, [0, 0, 0, 0, 0])).toThrow("cExportLimit");
  });
});
