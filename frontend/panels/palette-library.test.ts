import { describe, expect, it } from "vitest";
import {
  DEFAULT_PALETTE_COLORS,
  PALETTE_STORAGE_KEY,
  createDefaultPaletteLibrary,
  normalizePaletteColor,
  paletteDisplayName,
  parsePaletteLibrary,
  writePaletteLibrary,
  type PaletteLibrary,
} from "./palette-library";
import { PALETTE_UNREADABLE_KEY, PaletteLibraryStore } from "./use-palette-library";

const palette = (id: string, colors: unknown[] = ["#112233"], name: unknown = "") => ({ id, name, colors });
const library = (palettes: unknown[], activeId: unknown = "a", extra: Record<string, unknown> = {}) =>
  JSON.stringify({ version: 1, activeId, palettes, ...extra });
const colorsOf = (n: number) => Array.from({ length: n }, (_, i) => "#" + i.toString(16).padStart(6, "0"));

describe("parsePaletteLibrary", () => {
  const longText = (length: number) => {
    const text = library([palette("a")]);
    return text.slice(0, -1) + " ".repeat(length - text.length) + "}";
  };

  it.each<[string, string, string]>([
    ["131,073 characters", longText(131_073), "Palette library too large"],
    ["a syntax error", "{", "JSON"],
    ["version 2", JSON.stringify({ version: 2, activeId: "a", palettes: [palette("a")] }), "Invalid palette library"],
    ["version as text", JSON.stringify({ version: "1", activeId: "a", palettes: [palette("a")] }), "Invalid palette library"],
    ["an array", "[]", "Invalid palette library"],
    ["no palettes", library([]), "Invalid palette library"],
    ["17 palettes", library(Array.from({ length: 17 }, (_, i) => palette(i === 0 ? "a" : `p${i}`))), "Invalid palette library"],
    ["an empty palette", library([palette("a", [])]), "Invalid palette"],
    ["257 colours", library([palette("a", colorsOf(257))]), "Invalid palette"],
    ["a 41-character name", library([palette("a", ["#112233"], "x".repeat(41))]), "Invalid palette"],
    ["an empty id", library([palette("")], ""), "Invalid palette"],
    ["a 129-character id", library([palette("i".repeat(129))], "i".repeat(129)), "Invalid palette"],
    ["a repeated id", library([palette("a"), palette("a")]), "Invalid palette"],
    ["a palette that is not an object", library(["a"]), "Invalid palette"],
    ["a name that is not text", library([palette("a", ["#112233"], 5)]), "Invalid palette"],
    ["#ABC", library([palette("a", ["#ABC"])]), "Invalid palette color"],
    ["a colour without #", library([palette("a", ["112233"])]), "Invalid palette color"],
    ["duplicate colours in two cases", library([palette("a", ["#AABBCC", "#aabbcc"])]), "Duplicate palette color"],
    ["an unknown active id", library([palette("a")], "b"), "Unknown active palette"],
    ["an active id that is not text", library([palette("a")], 1), "Unknown active palette"],
  ])("refuses %s", (_, text, message) => {
    expect(() => parsePaletteLibrary(text)).toThrow(message);
  });

  it("accepts the limits: 131,072 characters, 16 palettes, 256 colours, 40-character names, 128-character ids", () => {
    expect(parsePaletteLibrary(longText(131_072)).palettes).toHaveLength(1);
    const full = library(
      Array.from({ length: 16 }, (_, i) => palette(i === 0 ? "a" : `${"i".repeat(127)}${i.toString(16)}`, colorsOf(256), "n".repeat(40))),
    );
    const read = parsePaletteLibrary(full);
    expect(read.palettes).toHaveLength(16);
    expect(read.palettes[0].colors).toHaveLength(256);
  });

  it("lowers upper-case colours, keeps names empty or not, and drops unknown members", () => {
    const read = parsePaletteLibrary(library([{ ...palette("a", ["#AABBCC", "#0f0F0f"], "Mine"), extra: 1 }, palette("b")], "b", { more: true }));
    expect(read).toEqual({
      version: 1,
      activeId: "b",
      palettes: [
        { id: "a", name: "Mine", colors: ["#aabbcc", "#0f0f0f"] },
        { id: "b", name: "", colors: ["#112233"] },
      ],
    });
    expect(Object.keys(read)).toEqual(["version", "activeId", "palettes"]);
    expect(Object.keys(read.palettes[0])).toEqual(["id", "name", "colors"]);
  });

  it("normalises colours or refuses them", () => {
    expect(normalizePaletteColor("#ABCDEF")).toBe("#abcdef");
    for (const bad of ["#abcde", "#abcdefa", "abcdef", "#ghijkl", 0x123456, null]) {
      expect(() => normalizePaletteColor(bad)).toThrow("Invalid palette color");
    }
  });
});

describe("the default library", () => {
  it("holds the 20 default colours under the id default, with an empty name", () => {
    const fresh = createDefaultPaletteLibrary();
    expect(fresh).toEqual({ version: 1, activeId: "default", palettes: [{ id: "default", name: "", colors: [...DEFAULT_PALETTE_COLORS] }] });
    expect(DEFAULT_PALETTE_COLORS).toHaveLength(20);
    fresh.palettes[0].colors.push("#000000");
    expect(DEFAULT_PALETTE_COLORS).toHaveLength(20);
  });

  it("shows fallback names only for empty names", () => {
    const t = (key: string) => `<${key}>`;
    expect(paletteDisplayName({ id: "default", name: "" }, t)).toBe("<defaultPalette>");
    expect(paletteDisplayName({ id: "x", name: "" }, t)).toBe("<untitledPalette>");
    expect(paletteDisplayName({ id: "default", name: "Mine" }, t)).toBe("Mine");
  });
});

class MemoryStorage {
  readonly items = new Map<string, string>();
  full = false;
  getItem(key: string): string | null {
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string): void {
    if (this.full) throw new Error("QuotaExceededError");
    this.items.set(key, value);
  }
}

/** Two palettes, "a" active. */
const stored = (): PaletteLibrary => ({
  version: 1,
  activeId: "a",
  palettes: [
    { id: "a", name: "A", colors: ["#112233"] },
    { id: "b", name: "B", colors: ["#445566"] },
  ],
});

describe("writePaletteLibrary", () => {
  it("stores compact JSON of the normalised library and answers it", () => {
    const storage = new MemoryStorage();
    const input = { ...stored(), extra: 1 } as PaletteLibrary;
    input.palettes[0].colors = ["#AABBCC"];
    const written = writePaletteLibrary(storage, input);
    expect(written.palettes[0].colors).toEqual(["#aabbcc"]);
    expect(storage.getItem(PALETTE_STORAGE_KEY)).toBe(
      '{"version":1,"activeId":"a","palettes":[{"id":"a","name":"A","colors":["#aabbcc"]},{"id":"b","name":"B","colors":["#445566"]}]}',
    );
  });
});

describe("PaletteLibraryStore", () => {
  it("starts with the default library and writes it together with the first change", () => {
    const storage = new MemoryStorage();
    const store = new PaletteLibraryStore(storage);
    expect(store.state).toEqual({ library: createDefaultPaletteLibrary(), error: false, unreadable: false });
    expect(storage.items.size).toBe(0);
    expect(store.add("#010203")).toBe(true);
    const saved = parsePaletteLibrary(storage.getItem(PALETTE_STORAGE_KEY)!);
    expect(saved.palettes[0].colors).toEqual([...DEFAULT_PALETTE_COLORS, "#010203"]);
  });

  it("adds a colour already present or to a full palette by saving the library unchanged", () => {
    const storage = new MemoryStorage();
    const full = stored();
    full.palettes[0].colors = Array.from({ length: 256 }, (_, i) => "#0000" + i.toString(16).padStart(2, "0"));
    storage.setItem(PALETTE_STORAGE_KEY, JSON.stringify(full));
    const store = new PaletteLibraryStore(storage);
    expect(store.add("#000001")).toBe(true);
    expect(store.add("#ffffff")).toBe(true);
    expect(store.state.library).toEqual(full);
    expect(store.state.error).toBe(false);
  });

  it("selects a palette and refuses an unknown one without changing anything", () => {
    const storage = new MemoryStorage();
    storage.setItem(PALETTE_STORAGE_KEY, JSON.stringify(stored()));
    const store = new PaletteLibraryStore(storage);
    expect(store.select("b")).toBe(true);
    expect(store.state.library.activeId).toBe("b");
    const before = storage.getItem(PALETTE_STORAGE_KEY);
    expect(store.select("zzz")).toBe(false);
    expect(store.state).toMatchObject({ error: true });
    expect(store.state.library.activeId).toBe("b");
    expect(storage.getItem(PALETTE_STORAGE_KEY)).toBe(before);
  });

  it.each([
    ["17 palettes", library(Array.from({ length: 17 }, (_, i) => palette(i === 0 ? "a" : `p${i}`)))],
    ["an unknown active id", library([palette("a")], "b")],
    ["a three-digit colour", library([palette("a", ["#ABC"])])],
    ["a syntax error", "{"],
  ])("a stored library with %s loads as the default with the error flag, and its first save keeps it aside", (_, bad) => {
    const storage = new MemoryStorage();
    storage.setItem(PALETTE_STORAGE_KEY, bad);
    const store = new PaletteLibraryStore(storage);
    expect(store.state).toEqual({ library: createDefaultPaletteLibrary(), error: true, unreadable: true });
    expect(storage.getItem(PALETTE_STORAGE_KEY)).toBe(bad);
    expect(storage.getItem(PALETTE_UNREADABLE_KEY)).toBeNull();

    expect(store.select("default")).toBe(true);
    expect(storage.getItem(PALETTE_UNREADABLE_KEY)).toBe(bad);
    expect(parsePaletteLibrary(storage.getItem(PALETTE_STORAGE_KEY)!)).toEqual(createDefaultPaletteLibrary());
    expect(store.state).toMatchObject({ error: false, unreadable: false });
  });

  it("does not replace an unreadable library when its copy cannot be kept", () => {
    const storage = new MemoryStorage();
    storage.setItem(PALETTE_STORAGE_KEY, "{");
    const store = new PaletteLibraryStore(storage);
    storage.full = true;
    expect(store.select("default")).toBe(false);
    expect(storage.getItem(PALETTE_STORAGE_KEY)).toBe("{");
    expect(store.state).toMatchObject({ error: true, unreadable: true });
  });

  it("keeps nothing aside when the library to save is itself refused", () => {
    const storage = new MemoryStorage();
    storage.setItem(PALETTE_STORAGE_KEY, "{");
    const store = new PaletteLibraryStore(storage);
    expect(store.save({ ...createDefaultPaletteLibrary(), activeId: "missing" })).toBe(false);
    expect(storage.getItem(PALETTE_UNREADABLE_KEY)).toBeNull();
    expect(storage.getItem(PALETTE_STORAGE_KEY)).toBe("{");
  });

  it("works with the default library when storage cannot be read, and cannot save", () => {
    const store = new PaletteLibraryStore(null);
    expect(store.state).toEqual({ library: createDefaultPaletteLibrary(), error: true, unreadable: false });
    expect(store.add("#010203")).toBe(false);
  });

  it("refuses a save from a stale copy (expected) and one over another window's save", () => {
    const storage = new MemoryStorage();
    storage.setItem(PALETTE_STORAGE_KEY, JSON.stringify(stored()));
    const a = new PaletteLibraryStore(storage);
    const b = new PaletteLibraryStore(storage);
    const openedText = JSON.stringify(b.state.library);

    expect(a.select("b")).toBe(true);
    // B has not heard of A's save yet.
    expect(b.save({ ...b.state.library, activeId: "b" })).toBe(false);
    expect(b.state.error).toBe(true);
    expect(storage.getItem(PALETTE_STORAGE_KEY)).toBe(JSON.stringify(a.state.library));

    b.reload();
    expect(b.state).toMatchObject({ error: false });
    expect(b.state.library).toEqual(a.state.library);
    // A manager opened before the notification still holds the old text.
    expect(b.save({ ...b.state.library, activeId: "a" }, openedText)).toBe(false);
    expect(b.save({ ...b.state.library, activeId: "a" }, JSON.stringify(b.state.library))).toBe(true);
  });

  it("fails a full storage without changing the window's library", () => {
    const storage = new MemoryStorage();
    const store = new PaletteLibraryStore(storage);
    storage.full = true;
    expect(store.add("#010203")).toBe(false);
    expect(store.state.library).toEqual(createDefaultPaletteLibrary());
    expect(storage.getItem(PALETTE_STORAGE_KEY)).toBeNull();
  });

  it("follows storage notifications for its key and a cleared storage, and keeps its copy when the new value is unreadable", () => {
    const storage = new MemoryStorage();
    const target = new EventTarget();
    const store = new PaletteLibraryStore(storage);
    const stop = store.follow(target as unknown as Window);
    const notify = (key: string | null) => target.dispatchEvent(Object.assign(new Event("storage"), { key }));

    storage.setItem(PALETTE_STORAGE_KEY, JSON.stringify(stored()));
    notify("kadro.workspace.v1");
    expect(store.state.library).toEqual(createDefaultPaletteLibrary());
    notify(PALETTE_STORAGE_KEY);
    expect(store.state.library).toEqual(stored());

    storage.setItem(PALETTE_STORAGE_KEY, "garbage");
    notify(PALETTE_STORAGE_KEY);
    expect(store.state).toMatchObject({ error: true, library: stored() });
    expect(store.select("b")).toBe(false);
    expect(storage.getItem(PALETTE_STORAGE_KEY)).toBe("garbage");

    storage.items.clear();
    notify(null);
    expect(store.state).toEqual({ library: createDefaultPaletteLibrary(), error: false, unreadable: false });
    expect(store.select("default")).toBe(true);
    stop();
  });
});
