import { describe, expect, it } from "vitest";
import { PALETTE_FILE_FORMATS, parsePaletteFile, writePaletteFile } from "./palette-files";
import { seededRandom } from "../model/test-random";

const sample = { name: "Sunset", colors: ["#17191e", "#ff0000", "#00ff7f", "#ffffff"] };

describe("writePaletteFile", () => {
  it("writes GIMP lines: padded numbers, a tab and the colour in upper case", () => {
    expect(writePaletteFile({ name: "A\tB\u007f", colors: ["#17191e", "#0a0b0c"] }, "gpl")).toBe(
      "GIMP Palette\nName: A B \nColumns: 8\n# Exported by Kadro\n 23  25  30\t#17191E\n 10  11  12\t#0A0B0C\n",
    );
  });

  it("writes the JSON form indented by two spaces", () => {
    expect(writePaletteFile({ name: "N", colors: ["#ABCDEF"] }, "json")).toBe(
      '{\n  "format": "kadro-palette",\n  "version": 1,\n  "name": "N",\n  "colors": [\n    "#abcdef"\n  ]\n}\n',
    );
  });

  it("writes JASC-PAL with its count and Paint.NET with opaque alpha", () => {
    expect(writePaletteFile({ name: "", colors: ["#17191e", "#ffffff"] }, "pal")).toBe("JASC-PAL\n0100\n2\n23 25 30\n255 255 255\n");
    expect(writePaletteFile({ name: "", colors: ["#17191e"] }, "txt")).toBe("; Paint.NET Palette File\n; Exported by Kadro (opaque RGB)\nFF17191E\n");
  });

  it.each<[string, { name: unknown; colors: unknown }, string, string]>([
    ["a 41-character name", { name: "x".repeat(41), colors: ["#000000"] }, "gpl", "paletteFileInvalid"],
    ["no colours", { name: "", colors: [] }, "gpl", "paletteFileInvalid"],
    ["257 colours", { name: "", colors: Array.from({ length: 257 }, (_, i) => "#" + i.toString(16).padStart(6, "0")) }, "pal", "paletteFileInvalid"],
    ["repeated colours", { name: "", colors: ["#ABCDEF", "#abcdef"] }, "txt", "paletteFileInvalid"],
    ["an unknown format", { name: "", colors: ["#000000"] }, "aco", "paletteFileInvalid"],
    ["a bad colour", { name: "", colors: ["#abc"] }, "json", "Invalid palette color"],
  ])("refuses %s", (_, palette, format, message) => {
    expect(() => writePaletteFile(palette as { name: string; colors: string[] }, format)).toThrow(message);
  });
});

describe("parsePaletteFile round trips", () => {
  it.each(PALETTE_FILE_FORMATS)("%s reads back the colours", (format) => {
    const text = writePaletteFile(sample, format);
    const read = parsePaletteFile(text, `Sunset file.${format}`);
    expect(read.colors).toEqual(sample.colors);
    expect(read.duplicates).toBe(0);
    expect(read.discardedAlpha).toBeUndefined();
    // GPL and JSON carry the name; PAL and TXT take the file's.
    expect(read.name).toBe(format === "gpl" || format === "json" ? "Sunset" : "Sunset file");
  });

  it.each(PALETTE_FILE_FORMATS)("%s reads the same with a byte order mark and CR LF line ends", (format) => {
    const text = "\uFEFF" + writePaletteFile(sample, format).replace(/\n/g, "\r\n");
    expect(parsePaletteFile(text, `x.${format}`).colors).toEqual(sample.colors);
    const lonelyCr = writePaletteFile(sample, format).replace(/\n/g, "\r");
    expect(parsePaletteFile(lonelyCr, `x.${format}`).colors).toEqual(sample.colors);
  });

  it("GPL keeps a name without control characters or outer spaces as it was", () => {
    expect(parsePaletteFile(writePaletteFile({ name: "  Padded ", colors: ["#000000"] }, "gpl"), "p.gpl").name).toBe("Padded");
    expect(parsePaletteFile(writePaletteFile({ name: "中文 名", colors: ["#000000"] }, "json"), "p.json").name).toBe("中文 名");
  });
});

describe("parsePaletteFile formats", () => {
  const gpl = (...rest: string[]) => ["GIMP Palette", ...rest].join("\n");

  it.each<[string, string, string, string[] | string]>([
    ["GPL colour names and tabs after the numbers", gpl("Name: N", "#", "  0   0   0\tBlack", "255 255 255 White and more"), "a.gpl", ["#000000", "#ffffff"]],
    ["GPL numbers of any length", gpl("Name: N", "0000255 0 00"), "a.gpl", ["#ff0000"]],
    ["GPL without a name", gpl("1 2 3"), "plain.gpl", ["#010203"]],
    ["GPL with Columns but no Name", gpl("Columns: 16", "1 2 3"), "a.gpl", "paletteFileInvalid"],
    ["GPL Columns above 255", gpl("Name: N", "Columns: 256", "1 2 3"), "a.gpl", "paletteFileInvalid"],
    ["a GPL comment with spaces before its #", gpl("Name: N", "  # note", "1 2 3"), "a.gpl", "paletteFileInvalid"],
    ["a GPL value above 255", gpl("Name: N", "1 2 256"), "a.gpl", "paletteFileInvalid"],
    ["a GPL line of two numbers", gpl("Name: N", "1 2"), "a.gpl", "paletteFileInvalid"],
    ["a wrong GPL header", "GIMP palette\n1 2 3", "a.gpl", "paletteFileInvalid"],
    ["a GPL file without colours", gpl("Name: N", "# only a comment"), "a.gpl", "paletteFileInvalid"],
    ["a .json file that is not JSON, read as GPL", "GIMP Palette\n1 2 3\n", "a.json", ["#010203"]],
    ["a .json file not starting with {", "[1]", "a.json", "paletteFileInvalid"],
    ["a .gpl file starting with {", ' {"format":"kadro-palette","version":1,"name":"J","colors":["#ABCDEF"]}', "a.gpl", ["#abcdef"]],
    ["JSON of another format", '{"format":"other","version":1,"name":"","colors":["#000000"]}', "a.json", "paletteFileInvalid"],
    ["JSON of version 2", '{"format":"kadro-palette","version":2,"name":"","colors":["#000000"]}', "a.json", "paletteFileInvalid"],
    ["JSON with a bad colour", '{"format":"kadro-palette","version":1,"name":"","colors":["#00000"]}', "a.json", "paletteFileInvalid"],
    ["JSON without a name", '{"format":"kadro-palette","version":1,"colors":["#000000"]}', "a.json", "paletteFileInvalid"],
    ["JSON with trailing text", '{"format":"kadro-palette","version":1,"name":"","colors":["#000000"]} x', "a.json", "paletteFileInvalid"],
    ["JASC-PAL with blank and comment lines anywhere", "; made by hand\nJASC-PAL\n\n0100\n# two\n2\n1 2 3\n\n4 5 6 extra\n", "a.pal", ["#010203", "#040506"]],
    ["JASC-PAL whose count says 3 for 4 lines", "JASC-PAL\n0100\n3\n1 1 1\n2 2 2\n3 3 3\n4 4 4\n", "a.pal", "paletteFileInvalid"],
    ["JASC-PAL whose count says 3 for 2 lines", "JASC-PAL\n0100\n3\n1 1 1\n2 2 2\n", "a.pal", "paletteFileInvalid"],
    ["JASC-PAL with another version", "JASC-PAL\n0200\n1\n1 1 1\n", "a.pal", "paletteFileInvalid"],
    ["JASC-PAL with a count of 0", "JASC-PAL\n0100\n0\n", "a.pal", "paletteFileInvalid"],
    ["a headerless .pal of triples", "10 20 30\n40 50 60 255\n", "a.pal", ["#0a141e", "#28323c"]],
    ["a JASC-PAL header whatever the extension", "JASC-PAL\n0100\n1\n1 1 1\n", "a.txt", ["#010101"]],
    ["a PAL value of four digits", "1000 0 0\n", "a.pal", "paletteFileInvalid"],
    ["Paint.NET lines of every accepted form", "; c\n// c\n#\n# c\nFFff0000\nffFF0001\n#00FF00\n0000ff\n", "a.txt", ["#ff0000", "#ff0001", "#00ff00", "#0000ff"]],
    ["a Paint.NET line of seven digits", "FF00000\n", "a.txt", "paletteFileInvalid"],
    ["a Paint.NET comment without a space after #", "#note\nFF000000\n", "a.txt", "paletteFileInvalid"],
  ])("%s", (_, text, fileName, expected) => {
    if (typeof expected === "string") expect(() => parsePaletteFile(text, fileName)).toThrow(expected);
    else expect(parsePaletteFile(text, fileName).colors).toEqual(expected);
  });

  it("counts Paint.NET colours whose alpha was not FF", () => {
    const read = parsePaletteFile("80FF0000\nFFff0000\nffFF0000\n00112233\n", "a.txt");
    expect(read).toEqual({ name: "a", colors: ["#ff0000", "#112233"], duplicates: 2, discardedAlpha: 2 });
    expect("discardedAlpha" in parsePaletteFile("FF000000\n", "a.txt")).toBe(false);
  });

  it("merges repeated colours: 300 lines holding 256 colours give 44 duplicates", () => {
    const rows = Array.from({ length: 300 }, (_, i) => `${i % 256} 0 0`);
    const read = parsePaletteFile(gpl("Name: Many", ...rows), "m.gpl");
    expect(read.colors).toHaveLength(256);
    expect(read.duplicates).toBe(44);
    expect(() => parsePaletteFile(gpl("Name: Many", ...Array.from({ length: 257 }, (_, i) => `${i % 256} ${i >> 8} 0`)), "m.gpl")).toThrow(
      "paletteFileColorsLimit",
    );
  });

  it("accepts 65,536 bytes and refuses 65,537, counted in UTF-8", () => {
    const head = "GIMP Palette\nName: N\n1 2 3\n";
    const padded = (bytes: number) => head + "#".repeat(bytes - head.length);
    expect(parsePaletteFile(padded(65_536), "a.gpl").colors).toEqual(["#010203"]);
    expect(() => parsePaletteFile(padded(65_537), "a.gpl")).toThrow("paletteFileLimit");
    // 21,846 three-byte characters are 65,538 bytes in fewer than 65,536 code units.
    expect(() => parsePaletteFile(head + "#" + "中".repeat(21_846), "a.gpl")).toThrow("paletteFileLimit");
  });

  it("cuts names to 40 code units without leaving half a surrogate pair, and names a file without extension whole", () => {
    const long = "a".repeat(39) + "😀";
    expect(parsePaletteFile(gpl(`Name: ${long}`, "1 2 3"), "a.gpl").name).toBe("a".repeat(39));
    expect(parsePaletteFile(gpl(`Name: ${"b".repeat(50)}`, "1 2 3"), "a.gpl").name).toBe("b".repeat(40));
    expect(parsePaletteFile("1 2 3\n", "colours.v2.pal").name).toBe("colours.v2");
    // A name without a "." is its own extension: "pal" reads as JASC-PAL.
    expect(parsePaletteFile("1 2 3\n", "pal").name).toBe("pal");
  });

  it("fails only with its three keys on arbitrary input", () => {
    const random = seededRandom(15);
    const pieces = ["GIMP Palette\n", "Name: x\n", "Columns: 8\n", "JASC-PAL\n", "0100\n", "3\n", "1 2 3\n", "255 255 255 n\n", "FF00FF00\n", "#\n", "{", "}", '"', "\r\n", " ", "\t", "999 0 0\n", "\uFEFF", "😀"];
    const names = ["a.gpl", "a.pal", "a.txt", "a.json", "noext"];
    for (let round = 0; round < 3000; round++) {
      let text = "";
      const length = Math.floor(random() * 12);
      for (let i = 0; i < length; i++) text += pieces[Math.floor(random() * pieces.length)];
      try {
        const read = parsePaletteFile(text, names[round % names.length]);
        expect(read.colors.length).toBeGreaterThan(0);
        expect(read.name.length).toBeLessThanOrEqual(40);
      } catch (error) {
        expect(["paletteFileLimit", "paletteFileInvalid", "paletteFileColorsLimit"]).toContain((error as Error).message);
      }
    }
  });
});
