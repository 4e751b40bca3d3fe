// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { setupI18n } from "../i18n";
import { ChoiceSelect, choiceMenuPlacement } from "./ChoiceSelect";
import { useFocusRestore } from "./focus-restore";
import { isImeComposing, isTextInputTarget } from "./input-checks";
import { NativeSelect } from "./NativeSelect";

beforeAll(() => {
  setupI18n("en");
  // jsdom lays nothing out; every element counts as rendered here.
  Element.prototype.getClientRects = function () {
    return [{}] as unknown as DOMRectList;
  };
});
afterEach(() => {
  cleanup();
  document.body.replaceChildren();
});

describe("isTextInputTarget", () => {
  const build = (html: string) => {
    const host = document.createElement("div");
    host.innerHTML = html;
    document.body.append(host);
    return host.querySelector<HTMLElement>("[data-target]")!;
  };
  it.each([
    ['<input data-target type="text">', true],
    ['<label><textarea></textarea><span data-target></span></label>', false],
    ['<select><option data-target>a</option></select>', true],
    ['<div role="listbox"><div role="option" data-target>a</div></div>', true],
    ['<div role="combobox"><span data-target>a</span></div>', true],
    ['<button data-target>b</button>', false],
  ])("%s gives %s", (html, expected) => {
    expect(isTextInputTarget(build(html))).toBe(expected);
  });

  it("accepts content-editable elements and refuses non-elements", () => {
    const editable = build('<div data-target contenteditable="true"></div>');
    Object.defineProperty(editable, "isContentEditable", { value: true });
    expect(isTextInputTarget(editable)).toBe(true);
    expect(isTextInputTarget(window)).toBe(false);
    expect(isTextInputTarget(null)).toBe(false);
  });
});

describe("isImeComposing", () => {
  it.each([
    [{ isComposing: true, keyCode: 66, key: "b" }, true],
    [{ isComposing: false, keyCode: 229, key: "b" }, true],
    [{ isComposing: false, keyCode: 0, key: "Process" }, true],
    [{ isComposing: false, keyCode: 0, key: "Dead" }, true],
    [{ isComposing: false, keyCode: 66, key: "b" }, false],
  ])("%j gives %s", (event, expected) => {
    expect(isImeComposing(event)).toBe(expected);
  });
});

describe("choiceMenuPlacement", () => {
  const button = { top: 100, bottom: 130, left: 50, width: 120 };
  it("opens below with at most 260 px for 20 options", () => {
    expect(choiceMenuPlacement(button, 20, 1280, 860)).toEqual({ top: 134, left: 50, width: 120, maxHeight: 718 });
  });
  it("opens above near the window's bottom", () => {
    const low = { top: 700, bottom: 730, left: 50, width: 120 };
    expect(choiceMenuPlacement(low, 20, 1280, 860).top).toBe(700 - 260 - 4);
  });
  it("keeps the list inside the window's sides and top", () => {
    const placement = choiceMenuPlacement({ top: 20, bottom: 50, left: 1250, width: 120 }, 40, 1280, 200);
    expect(placement.left).toBe(1280 - 120 - 8);
    expect(placement.top).toBe(8);
    expect(placement.maxHeight).toBe(184);
  });
});

describe("ChoiceSelect", () => {
  const options = [
    { value: "a", label: "Alpha" },
    { value: "b", label: "Beta", disabled: true },
    { value: "c", label: "Gamma" },
  ];

  it("shows the current label, opens on ArrowDown with the focus on the current option, and chooses by click", () => {
    const onChange = vi.fn();
    render(<ChoiceSelect value="c" options={options} onChange={onChange} label="Letter" />);
    const button = screen.getByRole("combobox", { name: "Letter" });
    expect(button.textContent).toBe("Gamma");
    fireEvent.keyDown(button, { key: "ArrowDown" });
    expect(document.activeElement?.textContent).toBe("Gamma");
    fireEvent.click(screen.getByRole("option", { name: "Alpha" }));
    expect(onChange).toHaveBeenCalledWith("a");
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(document.activeElement).toBe(button);
  });

  it("skips disabled options with the arrows and closes on Escape without passing the key on", () => {
    const outer = vi.fn();
    render(
      <div onKeyDown={outer}>
        <ChoiceSelect value="a" options={options} onChange={() => undefined} label="Letter" />
      </div>,
    );
    const button = screen.getByRole("combobox");
    fireEvent.click(button);
    const list = screen.getByRole("listbox");
    fireEvent.keyDown(list, { key: "ArrowDown" });
    expect(document.activeElement?.textContent).toBe("Gamma");
    fireEvent.click(screen.getByRole("option", { name: "Beta" }));
    expect(screen.queryByRole("listbox")).not.toBeNull();
    fireEvent.keyDown(list, { key: "Escape" });
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(document.activeElement).toBe(button);
    expect(outer).not.toHaveBeenCalled();
  });

  it("keeps a click on the list from reaching an enclosing label, which would pass it on to the button", () => {
    const onChange = vi.fn();
    render(
      <label>
        <span>Letter</span>
        <ChoiceSelect value="a" options={options} onChange={onChange} label="Letter" />
      </label>,
    );
    fireEvent.click(screen.getByRole("combobox"));
    // fireEvent answers false when the click's default action was cancelled.
    expect(fireEvent.click(screen.getByRole("option", { name: "Beta" }))).toBe(false);
    expect(screen.queryByRole("listbox")).not.toBeNull();
    expect(fireEvent.click(screen.getByRole("option", { name: "Gamma" }))).toBe(false);
    expect(onChange).toHaveBeenCalledWith("c");
    expect(screen.queryByRole("listbox")).toBeNull();
  });

  it("shows the value itself when no option matches", () => {
    render(<ChoiceSelect value="zz" options={options} onChange={() => undefined} label="Letter" />);
    expect(screen.getByRole("combobox").textContent).toBe("zz");
  });
});

describe("NativeSelect", () => {
  it("mirrors the select and runs its change handler", () => {
    function Form() {
      const [value, setValue] = useState("two");
      return (
        <label>
          Number
          <NativeSelect value={value} onChange={(event) => setValue(event.target.value)}>
            <option value="one">One</option>
            <option value="two">Two</option>
            <optgroup disabled>
              <option value="three">Three</option>
            </optgroup>
          </NativeSelect>
        </label>
      );
    }
    render(<Form />);
    const button = screen.getByRole("combobox", { name: "Number" });
    expect(button.textContent).toBe("Two");
    fireEvent.click(button);
    expect(screen.getByRole("option", { name: "Three" }).getAttribute("aria-disabled")).toBe("true");
    fireEvent.click(screen.getByRole("option", { name: "One" }));
    expect(screen.getByRole("combobox", { name: "Number" }).textContent).toBe("One");
  });
});

describe("useFocusRestore", () => {
  function Harness({ open, saveDisabled }: { open: boolean; saveDisabled: boolean }) {
    useFocusRestore(open, false);
    return (
      <>
        <button disabled={saveDisabled}>Save</button>
        <div className="pixel-surface">
          <canvas tabIndex={0} data-testid="canvas" />
        </div>
        {open && (
          <dialog open>
            <button>Close</button>
          </dialog>
        )}
      </>
    );
  }

  async function closeDialogAfterFocusingSave(saveDisabled: boolean) {
    const view = render(<Harness open={false} saveDisabled={false} />);
    screen.getByText("Save").focus();
    view.rerender(<Harness open saveDisabled={false} />);
    screen.getByText("Close").focus();
    view.rerender(<Harness open={false} saveDisabled={saveDisabled} />);
    await act(() => new Promise((resolve) => requestAnimationFrame(() => resolve(undefined))));
  }

  it("returns the focus to the button that was focused before the dialog", async () => {
    await closeDialogAfterFocusingSave(false);
    expect(document.activeElement).toBe(screen.getByText("Save"));
  });

  it("falls back to the editable canvas when that button is disabled", async () => {
    await closeDialogAfterFocusingSave(true);
    expect(document.activeElement).toBe(screen.getByTestId("canvas"));
  });
});
