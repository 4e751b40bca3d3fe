// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { setupI18n, type MessageKey } from "../i18n";
import { DEFAULT_APPEARANCE } from "./appearance";
import AppearanceDialog from "./AppearanceDialog";

beforeAll(() => {
  setupI18n("en");
});
afterEach(cleanup);

function renderDialog(onSave = vi.fn((): MessageKey | null => null)) {
  const props = { onPreview: vi.fn(), onClose: vi.fn(), onSave };
  const view = render(<AppearanceDialog settings={{ ...DEFAULT_APPEARANCE }} raw="stored" warning="" {...props} />);
  return { ...props, view };
}

function choose(label: string, option: string) {
  fireEvent.click(screen.getByRole("combobox", { name: label }));
  fireEvent.click(screen.getByRole("option", { name: option }));
}

describe("AppearanceDialog", () => {
  it("previews every valid change and restores the stored look when it goes away", () => {
    const { onPreview, view } = renderDialog();
    choose("Interface theme", "Light");
    expect(onPreview).toHaveBeenLastCalledWith({ ...DEFAULT_APPEARANCE, theme: "light" });
    choose("Checker square size", "Large · 16 px");
    expect(onPreview).toHaveBeenLastCalledWith({ ...DEFAULT_APPEARANCE, theme: "light", checkerSize: 16 });
    view.unmount();
    expect(onPreview).toHaveBeenLastCalledWith(null);
  });

  it("previews nothing until something changes, and previews a change back to the opening look", () => {
    const { onPreview } = renderDialog();
    expect(onPreview).not.toHaveBeenCalled();
    choose("Interface theme", "Light");
    choose("Interface theme", "Dark");
    expect(onPreview).toHaveBeenLastCalledWith({ ...DEFAULT_APPEARANCE, theme: "dark" });
  });

  it("shows the solid colour field only for a solid backdrop", () => {
    renderDialog();
    expect(screen.queryByLabelText("Canvas background color")).toBeNull();
    choose("Background style", "Solid color");
    expect(screen.getByLabelText("Canvas background color")).not.toBeNull();
    expect(screen.queryByRole("combobox", { name: "Checkerboard tone" })).toBeNull();
  });

  it("saves against the stored text it opened with and shows a refused save", () => {
    const onSave = vi.fn((): MessageKey | null => "appearanceStorageConflict");
    const { onClose } = renderDialog(onSave);
    fireEvent.change(screen.getByRole("slider", { name: "Grid opacity" }), { target: { value: "50" } });
    expect(screen.getByText("Grid opacity: 50%")).not.toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Save appearance" }));
    expect(onSave).toHaveBeenCalledWith({ ...DEFAULT_APPEARANCE, gridOpacity: 50 }, "stored");
    expect(onClose).not.toHaveBeenCalled();
    expect(document.querySelector(".appearance-message")?.textContent).toBe("Another window changed appearance settings. Cancel and reopen this dialog.");
  });

  it("closes after a successful save and on Escape", () => {
    const { onClose } = renderDialog();
    fireEvent.click(screen.getByRole("button", { name: "Save appearance" }));
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent(document.querySelector("dialog")!, new Event("cancel", { cancelable: true }));
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});
