// @vitest-environment jsdom
// The export dialog and the root's export flow together: what an empty frame
// selection does in each format, from the dialog's check to the error shown.
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { setupI18n } from "../i18n";
import { testEngine } from "../model/engine-fixtures";
import type { Project } from "../model/document";

beforeAll(() => {
  setupI18n("en");
});
afterEach(() => {
  cleanup();
  vi.doUnmock("../host/bridge");
});

async function open(doc: Project, selected: number[]) {
  vi.resetModules();
  vi.doMock("../host/bridge", () => ({ isDesktop: true, invoke: vi.fn() }));
  const { ExportDialog } = await import("../export/ExportDialog");
  const onExport = vi.fn();
  render(<ExportDialog project={doc} selected={selected} activeTag={null} onClose={vi.fn()} onExport={onExport} />);
  return { onExport };
}

function choose(label: string, option: string) {
  fireEvent.click(screen.getByRole("combobox", { name: label }));
  fireEvent.click(screen.getByRole("option", { name: option }));
}

const submitButton = () => document.querySelector<HTMLButtonElement>(".modal-actions .primary")!;
const alertText = () => screen.getByRole("alert").textContent;

describe("export of an empty frame selection", () => {
  it.each([
    // Refused in the dialog: Export stays disabled.
    ["Sprite sheet (PNG)", "Check frame scope, columns, scale (1–8), padding and spacing (0–32).", null],
    ["PNG + JSON bundle (.zip)", "Check frame scope, columns, scale (1–8), padding and spacing (0–32).", null],
    ["Frame PNGs (.zip)", "Invalid export settings. Check FPS, frame range and scale.", null],
    // Refused by the export itself, before anything reaches the host; the error dialog shows the mapped key.
    ["C pixel array (.c)", "", ["cExportInvalid", "cExportInvalid"]],
    ["Animated GIF (.gif)", "", ["animationExportTooLarge", "errorBody"]],
  ] as const)("an empty selection as %s: the dialog says %j, the export fails with %j", async (format, alert, failure) => {
    const engine = testEngine(5, 1, 8, 8);
    const { onExport } = await open(engine.document, []);
    const bridge = await import("../host/bridge");
    const { runExport } = await import("./export-flow");
    const { ActionRunner } = await import("./action-runner");
    const logged: string[] = [];
    const errors: string[] = [];
    const statuses: string[] = [];
    const runner = new ActionRunner(() => undefined, (key) => errors.push(key), (error) => logged.push(String(error)));
    const deps = { engine, runAction: (action: () => unknown) => runner.run(action), stopPlayback: () => undefined, setStatus: (key: string) => statuses.push(key), saveAs: async () => undefined };
    let running: Promise<void> | undefined;
    onExport.mockImplementation((chosen, frames, options) => {
      running = runExport(deps, chosen, frames, options);
    });

    choose("Format", format);
    choose("Frames", "Selected frames (0)");
    expect(screen.getByText("0 frames")).toBeTruthy();
    expect(alertText()).toBe(alert);
    expect(submitButton().disabled).toBe(failure === null);
    fireEvent.submit(submitButton().form!);
    await running;
    expect(onExport.mock.calls.length).toBe(failure === null ? 0 : 1);
    expect([logged, errors]).toEqual(failure === null ? [[], []] : [[`Error: ${failure[0]}`], [failure[1]]]);
    expect(statuses).toEqual([]);
    expect(bridge.invoke).not.toHaveBeenCalled();
  });

});
