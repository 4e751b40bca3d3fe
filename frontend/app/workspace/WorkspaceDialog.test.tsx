// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { setupI18n } from "../../i18n";
import { DEFAULT_WORKSPACE } from "./layout";
import { WorkspaceDialog } from "./WorkspaceDialog";

beforeAll(() => {
  setupI18n("en");
});
afterEach(cleanup);

function renderDialog(onSave = vi.fn(() => null)) {
  const onClose = vi.fn();
  render(<WorkspaceDialog layout={{ ...DEFAULT_WORKSPACE }} raw={null} warning="" autoWidth={284} onClose={onClose} onSave={onSave} />);
  return { onClose, onSave, apply: screen.getByRole("button", { name: "Apply and save" }) as HTMLButtonElement };
}

describe("WorkspaceDialog", () => {
  it("shows the automatic width while the width is automatic", () => {
    renderDialog();
    expect((screen.getByLabelText("Right panel width (220–420 px)") as HTMLInputElement).value).toBe("284");
  });

  it.each([
    ["an emptied height", "Timeline height (148–360 px)", ""],
    ["a height above the range", "Timeline height (148–360 px)", "361"],
    ["a fractional width", "Right panel width (220–420 px)", "250.5"],
  ])("refuses %s", (_, label, value) => {
    const { apply } = renderDialog();
    fireEvent.change(screen.getByLabelText(label), { target: { value } });
    expect(apply.disabled).toBe(true);
    expect(document.querySelector(".error-message")?.textContent).toBe("Enter whole numbers within the size limits.");
  });

  it("saves the edited copy with the stored text it opened with, and focus mode hides both panels", () => {
    const { apply, onSave, onClose } = renderDialog();
    fireEvent.click(screen.getByRole("button", { name: "Focus on drawing" }));
    fireEvent.click(apply);
    expect(onSave).toHaveBeenCalledWith({ ...DEFAULT_WORKSPACE, inspectorVisible: false, timelineVisible: false }, null);
    expect(onClose).toHaveBeenCalled();
  });
});
