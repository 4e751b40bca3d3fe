// Palette files made by other programs: the palettes GIMP ships (Debian's
// gimp-data) and files written the way Paint Shop Pro and Paint.NET write them.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { parsePaletteFile } from "./palette-files";

const GIMP_PALETTES = "/usr/share/gimp/2.0/palettes";

/** What a plain reading of a GIMP file gives: its Name line and its distinct triples. */
function gimpFacts(text: string): { name: string; distinct: number } {
  const name = /^Name: (.*)$/m.exec(text)?.[1].trim() ?? "";
  const triples = text
    .split("\n")
    .map((line) => /^\s*(\d+)\s+(\d+)\s+(\d+)/.exec(line))
    .filter((match) => match !== null)
    .map((match) => match!.slice(1, 4).map(Number).join(","));
  return { name, distinct: new Set(triples).size };
}

describe("GIMP's own palettes", () => {
  const files = readdirSync(GIMP_PALETTES).filter((file) => file.endsWith(".gpl"));

  it("are installed", () => {
    expect(files.length).toBeGreaterThan(30);
  });

  it.each(files)("%s reads with its name and colours, or is refused for more than 256", (file) => {
    const text = readFileSync(join(GIMP_PALETTES, file), "utf8");
    const facts = gimpFacts(text);
    if (facts.distinct > 256) {
      expect(() => parsePaletteFile(text, file)).toThrow("paletteFileColorsLimit");
      return;
    }
    const read = parsePaletteFile(text, file);
    expect(read.name).toBe(facts.name.slice(0, 40));
    expect(read.colors).toHaveLength(facts.distinct);
  });

  it("keeps the file's order: Tango starts with its three butters", () => {
    const read = parsePaletteFile(readFileSync(join(GIMP_PALETTES, "Tango.gpl"), "utf8"), "Tango.gpl");
    expect(read.name).toBe("Tango Icon Theme");
    expect(read.colors.slice(0, 3)).toEqual(["#fce94f", "#edd400", "#c4a000"]);
  });
});

describe("files written by an outside script", () => {
  const folder = mkdtempSync(join(tmpdir(), "vintra-palettes-"));
  afterAll(() => rmSync(folder, { recursive: true, force: true }));
  execFileSync("/usr/bin/python3", [resolve(__dirname, "../../tests/e2e/write-outside-palettes.py"), folder]);
  const EGA = ["#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa"];

  it("reads Paint Shop Pro's JASC-PAL with CR LF line ends", () => {
    const read = parsePaletteFile(readFileSync(join(folder, "outside.pal"), "utf8"), "outside.pal");
    expect(read.name).toBe("outside");
    expect(read.colors).toHaveLength(16);
    expect(read.colors.slice(0, 8)).toEqual(EGA);
    expect(read.colors.at(-1)).toBe("#ffffff");
  });

  it("reads Paint.NET's text with its comments and counts the colour that was not opaque", () => {
    const read = parsePaletteFile(readFileSync(join(folder, "outside.txt"), "utf8"), "outside.txt");
    expect(read).toMatchObject({ name: "outside", duplicates: 0, discardedAlpha: 1 });
    expect(read.colors.slice(0, 8)).toEqual(EGA);
  });
});
