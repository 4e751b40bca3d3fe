// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { setupI18n } from "../i18n";
import { PaletteManagerDialog, type NamedExtraction, type PaletteManagerDialogProps } from "./PaletteManagerDialog";
import { createDefaultPaletteLibrary, type PaletteLibrary } from "./palette-library";

const files = vi.hoisted(() => ({ openPaletteFile: vi.fn(), savePaletteFile: vi.fn() }));
vi.mock("../host/palette-commands", () => files);

beforeAll(() => {
  setupI18n("en");
});
beforeEach(() => {
  files.openPaletteFile.mockReset();
  files.savePaletteFile.mockReset();
});
afterEach(cleanup);

function libraryOf(count: number, colors = ["#000000", "#ff0000", "#00ff00", "#0000ff"]): PaletteLibrary {
  const library = createDefaultPaletteLibrary();
  library.palettes[0].colors = [...colors];
  for (let i = 1; i < count; i++) library.palettes.push({ id: `p${i}`, name: `P${i}`, colors: ["#101010"] });
  return library;
}

function open(props: Partial<PaletteManagerDialogProps> = {}) {
  const onClose = vi.fn();
  const onSave = vi.fn((): boolean => true);
  const onExtract = vi.fn(async (): Promise<NamedExtraction | null> => null);
  const library = props.library ?? libraryOf(1);
  const view = render(<PaletteManagerDialog library={library} color="#abcdef" busy={false} onClose={onClose} onSave={onSave} onExtract={onExtract} {...props} />);
  return { onClose, onSave: (props.onSave as typeof onSave) ?? onSave, onExtract: (props.onExtract as typeof onExtract) ?? onExtract, view, library };
}

const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;
const activeSelect = () => document.querySelector<HTMLSelectElement>(".palette-library-actions select")!;
const swatches = () => [...document.querySelectorAll<HTMLButtonElement>(".palette-edit-grid .swatch")];
const colors = () => swatches().map((swatch) => swatch.getAttribute("aria-label")!.replace("Edit color ", ""));
const selectedIndex = () => swatches().findIndex((swatch) => swatch.getAttribute("aria-pressed") === "true");
const feedback = () => document.querySelector(".palette-feedback")!.textContent;
const saved = (onSave: ReturnType<typeof vi.fn>) => onSave.mock.calls.at(-1)![0] as PaletteLibrary;

describe("PaletteManagerDialog", () => {
  it("disables new, duplicate, extraction and import with 16 palettes, but not export", () => {
    open({ library: libraryOf(16) });
    for (const name of ["New palette", "Duplicate palette", "Extract from current frame", "Extract from PNG", "Import palette file", "Create palette"]) {
      expect(button(name).disabled, name).toBe(true);
    }
    expect(button("Export palette file").disabled).toBe(false);
  });

  it("creates a palette of the active colour and duplicates with a name cut to 40 characters", () => {
    const library = libraryOf(1);
    library.palettes[0].name = "n".repeat(40);
    const { onSave } = open({ library });
    fireEvent.click(button("New palette"));
    expect(colors()).toEqual(["#abcdef"]);
    fireEvent.change(activeSelect(), { target: { value: "default" } });
    fireEvent.click(button("Duplicate palette"));
    fireEvent.click(button("Save palettes"));
    const next = saved(onSave);
    expect(next.palettes).toHaveLength(3);
    expect(next.palettes[1]).toMatchObject({ name: "", colors: ["#abcdef"] });
    expect(next.palettes[2].name).toBe("n".repeat(40));
    expect(next.activeId).toBe(next.palettes[2].id);
    expect(next.palettes[1].id).toMatch(/^[0-9a-f-]{36}$/);
  });

  it("deletes the active palette after confirmation and makes the first remaining one active", () => {
    const { onSave } = open({ library: libraryOf(3) });
    fireEvent.change(activeSelect(), { target: { value: "p2" } });
    fireEvent.click(button("Delete palette"));
    expect(screen.getByText(/takes effect when you save/)).toBeTruthy();
    fireEvent.click(button("Delete"));
    fireEvent.click(button("Save palettes"));
    expect(saved(onSave).palettes.map((palette) => palette.id)).toEqual(["default", "p1"]);
    expect(saved(onSave).activeId).toBe("default");
  });

  it("refuses editing a colour into one the palette already has", () => {
    open();
    const editor = document.querySelector<HTMLInputElement>(".palette-color-editor input[type='color']")!;
    fireEvent.input(editor, { target: { value: "#ff0000" } });
    expect(feedback()).toBe("This color is already in the palette.");
    expect(colors()).toEqual(["#000000", "#ff0000", "#00ff00", "#0000ff"]);
    fireEvent.input(editor, { target: { value: "#123456" } });
    expect(colors()[0]).toBe("#123456");
    expect(feedback()).toBe("");
  });

  it("adds, removes and moves colours with the selection following", () => {
    open();
    fireEvent.click(swatches()[1]);
    fireEvent.click(button("Move color later"));
    expect(colors()).toEqual(["#000000", "#00ff00", "#ff0000", "#0000ff"]);
    expect(selectedIndex()).toBe(2);
    fireEvent.click(button("Move color earlier"));
    fireEvent.click(button("Move color earlier"));
    expect(selectedIndex()).toBe(0);
    expect(button("Move color earlier").disabled).toBe(true);
    fireEvent.click(button("Remove color"));
    expect(colors()).toEqual(["#000000", "#00ff00", "#0000ff"]);
    expect(selectedIndex()).toBe(0);
    fireEvent.click(button("Add current color"));
    expect(colors().at(-1)).toBe("#abcdef");
    expect(selectedIndex()).toBe(3);
    expect(button("Add current color").disabled).toBe(true);
  });

  it("previews a sort, restores the previous order, and forgets it after another change", () => {
    open({ library: libraryOf(1, ["#808080", "#0000ff", "#ff0000"]) });
    fireEvent.click(swatches()[2]);
    expect(button("Restore order").disabled).toBe(true);
    fireEvent.click(button("Sort colors"));
    expect(colors()).toEqual(["#ff0000", "#0000ff", "#808080"]);
    expect(selectedIndex()).toBe(0);
    expect(feedback()).toBe("Colors sorted. Save to keep the new order.");
    fireEvent.click(swatches()[1]);
    fireEvent.click(button("Restore order"));
    expect(colors()).toEqual(["#808080", "#0000ff", "#ff0000"]);
    expect(selectedIndex()).toBe(2);
    expect(feedback()).toBe("Previous order restored.");

    fireEvent.click(button("Sort colors"));
    fireEvent.change(screen.getByLabelText("Palette name"), { target: { value: "x" } });
    expect(button("Restore order").disabled).toBe(true);
  });

  it("appends a gradient and selects its first new colour", () => {
    open({ library: libraryOf(1, ["#000000", "#ff0000"]) });
    fireEvent.change(screen.getByLabelText("Steps"), { target: { value: "3" } });
    fireEvent.click(button("Add to palette"));
    expect(colors()).toEqual(["#000000", "#ff0000", "#566778", "#abcdef"]);
    expect(selectedIndex()).toBe(2);
    expect(feedback()).toBe("Gradient colors added.");
  });

  it("creates a palette from an extraction, named after the source and cut to 40 characters", async () => {
    const onExtract = vi.fn(async (): Promise<NamedExtraction | null> => ({ colors: ["#111111"], quantized: true, truncated: true, name: "s".repeat(45) }));
    const { onSave } = open({ onExtract });
    fireEvent.change(document.querySelector(".palette-extract select")!, { target: { value: "64" } });
    await act(async () => fireEvent.click(button("Extract from current frame")));
    expect(onExtract).toHaveBeenCalledWith("frame", 64);
    expect(feedback()).toBe("Palette extracted with reduced colors.");
    fireEvent.click(button("Save palettes"));
    expect(saved(onSave).palettes[1]).toMatchObject({ name: "s".repeat(40), colors: ["#111111"] });
  });

  it.each<[NamedExtraction | null, string]>([
    [{ colors: [], quantized: false, truncated: false, name: "x" }, "No opaque colors were found."],
    [{ colors: ["#000001"], quantized: false, truncated: true, name: "x" }, "Palette extracted; the least used colors were left out."],
    [{ colors: ["#000001"], quantized: false, truncated: false, name: "x" }, "Palette extracted."],
    [null, ""],
  ])("reports extraction %j as %s", async (result, message) => {
    open({ onExtract: async () => result });
    await act(async () => fireEvent.click(button("Extract from PNG")));
    expect(feedback()).toBe(message);
    expect(activeSelect().options).toHaveLength(result && result.colors.length > 0 ? 2 : 1);
  });

  it.each<[object, string]>([
    [{ name: "Imported", colors: ["#010101"], duplicates: 0 }, "Palette imported."],
    [{ name: "Imported", colors: ["#010101"], duplicates: 2 }, "Palette imported; duplicate colors were merged."],
    [{ name: "Imported", colors: ["#010101"], duplicates: 2, discardedAlpha: 1 }, "Palette imported; transparency was discarded."],
  ])("imports %j with the message %s", async (read, message) => {
    files.openPaletteFile.mockResolvedValue(read);
    const { onSave } = open();
    await act(async () => fireEvent.click(button("Import palette file")));
    expect(feedback()).toBe(message);
    fireEvent.click(button("Save palettes"));
    expect(saved(onSave).palettes[1]).toMatchObject({ name: "Imported", colors: ["#010101"] });
  });

  it.each<[string, string]>([
    ["paletteFileLimit", "Palette file exceeds the 64 KiB limit."],
    ["paletteFileColorsLimit", "A palette holds 1–256 colors."],
    ["paletteFileInvalid", "Cannot read this palette file. Check its format."],
    ["No such file or directory (os error 2)", "The palette file could not be read or written. Please retry."],
  ])("shows the import failure %s", async (text, message) => {
    files.openPaletteFile.mockRejectedValue(new Error(text));
    open();
    await act(async () => fireEvent.click(button("Import palette file")));
    expect(feedback()).toBe(message);
    expect(activeSelect().options).toHaveLength(1);
  });

  it("exports the active palette as edited, under its translated display name, in the chosen format", async () => {
    files.savePaletteFile.mockResolvedValueOnce(true).mockResolvedValueOnce(false);
    open();
    fireEvent.click(button("Remove color"));
    fireEvent.change(document.querySelector(".palette-files select")!, { target: { value: "txt" } });
    await act(async () => fireEvent.click(button("Export palette file")));
    expect(files.savePaletteFile).toHaveBeenCalledWith({ name: "Default palette", colors: ["#ff0000", "#00ff00", "#0000ff"] }, "txt");
    expect(feedback()).toBe("Palette exported.");
    await act(async () => fireEvent.click(button("Export palette file")));
    expect(feedback()).toBe("");
  });

  it("locks the dialog while a file operation runs: one at a time, no Escape", async () => {
    let finish: (value: boolean) => void = () => undefined;
    files.savePaletteFile.mockImplementation(() => new Promise<boolean>((resolve) => (finish = resolve)));
    const { onClose } = open();
    await act(async () => fireEvent.click(button("Export palette file")));
    expect(button("Export palette file").matches(":disabled")).toBe(true);
    expect(button("Save palettes").disabled).toBe(true);
    expect((document.querySelector(".palette-dialog-body") as HTMLFieldSetElement).disabled).toBe(true);
    fireEvent(document.querySelector("dialog")!, new Event("cancel", { cancelable: true }));
    expect(onClose).not.toHaveBeenCalled();
    await act(async () => finish(true));
    expect(button("Save palettes").disabled).toBe(false);
    expect(files.savePaletteFile).toHaveBeenCalledTimes(1);
  });

  it("closes an unchanged draft without saving, and saves a changed one against the opening text", () => {
    const first = open();
    fireEvent.click(button("Save palettes"));
    expect(first.onSave).not.toHaveBeenCalled();
    expect(first.onClose).toHaveBeenCalledTimes(1);
    cleanup();

    const { onSave, onClose, library } = open();
    const opening = JSON.stringify(library);
    fireEvent.change(screen.getByLabelText("Palette name"), { target: { value: "Renamed" } });
    fireEvent.click(button("Save palettes"));
    expect(onSave).toHaveBeenCalledWith(expect.objectContaining({ palettes: [expect.objectContaining({ name: "Renamed" })] }), opening);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("stays open with paletteSaveError when the save is refused", () => {
    const { onClose } = open({ onSave: () => false });
    fireEvent.click(button("New palette"));
    fireEvent.click(button("Save palettes"));
    expect(onClose).not.toHaveBeenCalled();
    expect(feedback()).toBe("Could not save palettes. Another window may have changed them; reopen and retry.");
  });

  it("ignores Escape while the root is busy and closes on it otherwise", () => {
    const { onClose, view } = open({ busy: true });
    const cancel = () => fireEvent(document.querySelector("dialog")!, new Event("cancel", { cancelable: true }));
    cancel();
    expect(onClose).not.toHaveBeenCalled();
    view.rerender(
      <PaletteManagerDialog library={libraryOf(1)} color="#abcdef" busy={false} onClose={onClose} onSave={() => true} onExtract={async () => null} />,
    );
    cancel();
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
