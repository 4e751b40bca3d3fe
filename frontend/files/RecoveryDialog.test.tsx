// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { setupI18n } from "../i18n";
import { RecoveryDialog, type RecoveryDialogProps } from "./RecoveryDialog";
import { RecoveryNotice, type RecoveryNoticeProps } from "./RecoveryNotice";

beforeAll(() => {
  setupI18n("en");
});
afterEach(cleanup);

const A = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
const B = "1a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";

function dialog(overrides: Partial<RecoveryDialogProps> = {}) {
  const props: RecoveryDialogProps = {
    records: [
      { id: A, name: "walk cycle", updatedAt: Date.UTC(2026, 0, 2, 3, 4) },
      { id: B, name: "Untitled", updatedAt: Date.UTC(2025, 5, 6, 7, 8) },
    ],
    unreadable: 0,
    truncated: false,
    busy: false,
    onRestore: vi.fn(),
    onRemove: vi.fn(),
    onClose: vi.fn(),
    ...overrides,
  };
  render(<RecoveryDialog {...props} />);
  const entries = () => Array.from(document.querySelectorAll(".recovery-record")) as HTMLElement[];
  return { props, entries };
}

describe("RecoveryDialog", () => {
  it("lists the records in the order received, the default name translated", () => {
    const { entries } = dialog();
    expect(screen.getByRole("dialog", { name: "Recovery copies" }).className).toBe("modal recovery-modal");
    expect(entries().map((entry) => entry.querySelector("strong")!.textContent)).toEqual(["walk cycle", "Untitled"]);
    expect(entries()[0].querySelector("time")!.getAttribute("datetime")).toBe("2026-01-02T03:04:00.000Z");
    expect(screen.queryByText("No recovery copies.")).toBeNull();
  });

  it.each([
    [{ unreadable: 3 }, ["3 recovery copies could not be read"]],
    [{ truncated: true }, ["There are more recovery copies"]],
    [{ unreadable: 1, truncated: true }, ["1 recovery copies could not be read", "There are more recovery copies"]],
  ])("warns of %o", (overrides, starts) => {
    dialog(overrides);
    const warnings = Array.from(document.querySelectorAll(".recovery-warning")).map((p) => p.textContent);
    expect(warnings).toHaveLength(starts.length);
    starts.forEach((start, i) => expect(warnings[i]).toMatch(new RegExp(`^${start}`)));
  });

  it("says so when there is nothing to list", () => {
    dialog({ records: [] });
    expect(screen.getByText("No recovery copies.")).toBeTruthy();
  });

  it("restores at once and deletes only after a confirmation, one entry at a time", () => {
    const { props, entries } = dialog();
    fireEvent.click(within(entries()[1]).getByRole("button", { name: "Restore" }));
    expect(props.onRestore).toHaveBeenCalledWith(B);

    fireEvent.click(within(entries()[0]).getByRole("button", { name: "Delete" }));
    expect(within(entries()[0]).getByText("Delete this recovery copy permanently?")).toBeTruthy();
    expect(within(entries()[0]).queryByRole("button", { name: "Restore" })).toBeNull();
    fireEvent.click(within(entries()[1]).getByRole("button", { name: "Delete" }));
    expect(within(entries()[0]).queryByText("Delete this recovery copy permanently?")).toBeNull();
    fireEvent.click(within(entries()[1]).getByRole("button", { name: "Cancel" }));
    expect(within(entries()[1]).getByRole("button", { name: "Restore" })).toBeTruthy();
    expect(props.onRemove).not.toHaveBeenCalled();

    fireEvent.click(within(entries()[0]).getByRole("button", { name: "Delete" }));
    fireEvent.click(within(entries()[0]).getByRole("button", { name: "Delete" }));
    expect(props.onRemove).toHaveBeenCalledWith(A);
    expect(within(entries()[0]).getByRole("button", { name: "Restore" })).toBeTruthy();
  });

  it("disables every button while busy and ignores Escape then", () => {
    const { props } = dialog({ busy: true });
    const buttons = screen.getAllByRole("button");
    expect(buttons.length).toBe(5);
    for (const button of buttons) expect((button as HTMLButtonElement).disabled).toBe(true);
    fireEvent(screen.getByRole("dialog"), new Event("cancel", { cancelable: true }));
    expect(props.onClose).not.toHaveBeenCalled();
  });

  it("closes on Escape and on its close button when idle", () => {
    const { props } = dialog();
    fireEvent(screen.getByRole("dialog"), new Event("cancel", { cancelable: true }));
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(props.onClose).toHaveBeenCalledTimes(2);
  });
});

describe("RecoveryNotice", () => {
  const base: RecoveryNoticeProps = {
    recordCount: 0,
    unreadable: 0,
    truncated: false,
    failed: false,
    busy: false,
    onView: () => undefined,
    onRetry: () => undefined,
  };
  it.each([
    ["nothing to tell", {}, null, "", []],
    ["copies found", { recordCount: 2 }, "status", "2 recovery copies found", ["View copies"]],
    ["unreadable copies", { recordCount: 2, unreadable: 3 }, "status", "3 recovery copies could not be read", ["View copies", "Retry"]],
    ["a cut list", { truncated: true }, "status", "0 recovery copies found", ["View copies", "Retry"]],
    ["a failure", { failed: true }, "alert", "Recovery copies cannot be read or written", ["Retry"]],
    ["a failure beside copies", { failed: true, recordCount: 1 }, "alert", "Recovery copies cannot be read", ["View copies", "Retry"]],
  ])("shows %s", (_, overrides, role, text, buttons) => {
    const { container } = render(<RecoveryNotice {...base} {...overrides} />);
    const banner = container.querySelector(".recovery-banner");
    if (role === null) {
      expect(banner).toBeNull();
      return;
    }
    expect(banner!.getAttribute("role")).toBe(role);
    expect(banner!.textContent).toContain(text);
    expect(within(banner as HTMLElement).queryAllByRole("button").map((b) => b.textContent)).toEqual(buttons);
  });
});
