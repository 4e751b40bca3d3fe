// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { setupI18n } from "../i18n";
import { createProject, type Project } from "../model/document";

beforeAll(() => {
  setupI18n("en");
});
afterEach(() => {
  cleanup();
  vi.doUnmock("../host/bridge");
});

function project(frames: number): Project {
  const doc = createProject(8, 8, "Hero");
  doc.frames = Array.from({ length: frames }, (_, i) => ({ id: `f${i}`, durationMs: 100, cels: [new Uint32Array(64)] }));
  doc.tags = [{ id: "t", name: "walk", frameIds: ["f0", "f1", "f2"], direction: "pingpong" }];
  return doc;
}

async function open(desktop: boolean, doc = project(5), selected: number[] = [1, 3], activeTag: string | null = null) {
  vi.resetModules();
  vi.doMock("../host/bridge", () => ({ isDesktop: desktop, invoke: vi.fn() }));
  const { ExportDialog } = await import("./ExportDialog");
  const onClose = vi.fn();
  const onExport = vi.fn();
  render(<ExportDialog project={doc} selected={selected} activeTag={activeTag} onClose={onClose} onExport={onExport} />);
  return { onClose, onExport };
}

function choose(label: string, option: string) {
  fireEvent.click(screen.getByRole("combobox", { name: label }));
  fireEvent.click(screen.getByRole("option", { name: option }));
  // The choice closes the list; it must not open again.
  expect(screen.queryByRole("listbox")).toBeNull();
}

const submitButton = () => document.querySelector<HTMLButtonElement>(".modal-actions .primary")!;
const sizeLine = () => document.querySelector(".export-size")!.textContent;
const alertText = () => screen.getByRole("alert").textContent;

describe("ExportDialog", () => {
  it("opens on the current frame as PNG and answers the chosen format, frames and options", async () => {
    const { onExport } = await open(true, project(5), [1, 3], "t");
    expect(document.querySelector("#export-title")?.textContent).toBe("Export");
    expect(submitButton().textContent).toBe("Export PNG");
    expect(sizeLine()).toBe("Output size：8 × 8 px");
    choose("Format", "PNG + JSON bundle (.zip)");
    expect(submitButton().textContent).toBe("Export bundle");
    expect(screen.getByText("4 frames")).toBeTruthy();
    expect(sizeLine()).toBe("Output size：16 × 16 px");
    fireEvent.click(submitButton());
    expect(onExport).toHaveBeenCalledWith("atlas", [0, 1, 2, 1], expect.objectContaining({ columns: 2, scale: 1, padding: 0, spacing: 0 }));
  });

  it("offers the exchange project for the whole document with its options and warnings", async () => {
    const doc = project(3);
    doc.frames[2].durationMs = 50;
    const { onExport } = await open(true, doc);
    choose("Format", "Exchange project (.piskel)");
    expect(submitButton().textContent).toBe("Export exchange project");
    expect(screen.queryByRole("combobox", { name: "Frames" })).toBeNull();
    expect(screen.getByText(/Exports all 3 frames at one shared frame rate: each frame lasts 100 ms/)).toBeTruthy();
    expect(screen.getByText(/per-frame timings will be unified/)).toBeTruthy();
    fireEvent.change(screen.getByLabelText("Frame rate (FPS)"), { target: { value: "" } });
    expect(alertText()).toMatch(/Invalid export settings/);
    expect(submitButton().disabled).toBe(true);
    fireEvent.change(screen.getByLabelText("Frame rate (FPS)"), { target: { value: "20" } });
    fireEvent.click(submitButton());
    expect(onExport).toHaveBeenCalledWith("piskel", [0, 1, 2], expect.objectContaining({ piskelFps: 20, piskelMode: "layers" }));
  });

  it("warns before writing an atlas the importer would refuse", async () => {
    const doc = project(128);
    await open(true, doc);
    choose("Format", "PNG + JSON bundle (.zip)");
    expect(screen.queryByText(/cannot be imported again/)).toBeNull();
    choose("Playback direction", "Ping-pong");
    expect(screen.getByText("254 frames")).toBeTruthy();
    expect(screen.getByText(/cannot be imported again/)).toBeTruthy();
    expect(submitButton().disabled).toBe(false);
  });

  it("shows a ZIP's scaled size and its check", async () => {
    await open(true, project(2));
    choose("Format", "Frame PNGs (.zip)");
    fireEvent.change(screen.getByLabelText("Scale"), { target: { value: "8" } });
    expect(sizeLine()).toBe("Output size：64 × 64 px");
    fireEvent.change(screen.getByLabelText("Scale"), { target: { value: "" } });
    expect(sizeLine()).toBe("Output size：8 × 8 px");
    expect(alertText()).toMatch(/Invalid export settings/);
  });

  it("outside the desktop app leaves the host's formats disabled and says so", async () => {
    const { onClose } = await open(false);
    fireEvent.click(screen.getByRole("combobox", { name: "Format" }));
    for (const name of ["Frame PNGs (.zip)", "Animated GIF (.gif)", "PNG + JSON bundle (.zip)", "Exchange project (.piskel)"]) {
      expect(screen.getByRole("option", { name }).getAttribute("aria-disabled")).toBe("true");
    }
    expect(screen.getByRole("option", { name: "C pixel array (.c)" }).getAttribute("aria-disabled")).toBe("false");
    expect(screen.getByText("Bundle, GIF and frame ZIP export require the desktop app.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(onClose).toHaveBeenCalled();
  });
});
