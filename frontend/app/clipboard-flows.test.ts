import { beforeEach, describe, expect, it, vi } from "vitest";
import type { MessageKey } from "../i18n";
import type { Raster } from "../import/raster";
import { createProject } from "../model/document";
import { EditorEngine } from "../model/engine";
import { ActionRunner } from "./action-runner";
import type { ImageImport } from "./import-flows";

const host = vi.hoisted(() => ({ readClipboardImage: vi.fn(), writeClipboardImage: vi.fn() }));
vi.mock("../host/commands", () => host);

const { createClipboardFlows } = await import("./clipboard-flows");

function setup({ desktop = true } = {}) {
  const engine = new EditorEngine(createProject(4, 4, "Doc"));
  engine.document.frames[0].cels[0].fill(0x11223344);
  const errors: (MessageKey | null)[] = [];
  const runner = new ActionRunner(() => undefined, (key) => errors.push(key), () => undefined);
  const state = { status: "ready" as MessageKey, shown: [] as ImageImport[], closed: 0, stopped: 0, errorKeys: [] as MessageKey[] };
  const flows = createClipboardFlows({
    engine,
    isDesktop: desktop,
    isBusy: () => runner.busy,
    runAction: (action) => runner.run(action),
    stopPlayback: () => state.stopped++,
    setStatus: (key) => (state.status = key),
    setErrorKey: (key) => state.errorKeys.push(key),
    pastedName: () => "Clipboard image",
    showImageImport: (request) => state.shown.push(request),
    closeClipboardDialog: () => state.closed++,
  });
  return { engine, flows, state, errors, runner };
}

beforeEach(() => {
  vi.clearAllMocks();
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});

describe("system clipboard flows", () => {
  it("copies the selection when asked and one exists, else the whole frame", async () => {
    const { engine, flows, state } = setup();
    await flows.copyToSystemClipboard(true);
    expect(host.writeClipboardImage.mock.calls[0][0]).toMatchObject({ width: 4, height: 4 });
    engine.setSelection({ x: 1, y: 2, width: 2, height: 1 });
    await flows.copyToSystemClipboard(true);
    expect(host.writeClipboardImage.mock.calls[1][0]).toMatchObject({ width: 2, height: 1 });
    await flows.copyToSystemClipboard(false);
    expect(host.writeClipboardImage.mock.calls[2][0]).toMatchObject({ width: 4, height: 4 });
    expect([state.status, state.closed, state.stopped]).toEqual(["clipboardCopied", 3, 3]);
  });

  it("does nothing outside the desktop host or while an action runs", async () => {
    const browser = setup({ desktop: false });
    await browser.flows.copyToSystemClipboard(false);
    await browser.flows.pasteFromSystemClipboard();
    expect(browser.state.closed).toBe(0);

    const { flows, state, runner } = setup();
    let release = () => undefined as void;
    const running = runner.run(() => new Promise<void>((resolve) => (release = resolve)));
    await flows.copyToSystemClipboard(false);
    await flows.pasteFromSystemClipboard();
    release();
    await running;
    expect(host.writeClipboardImage).not.toHaveBeenCalled();
    expect(host.readClipboardImage).not.toHaveBeenCalled();
    expect(state.closed).toBe(0);
  });

  it("pastes through the image import dialog under the clipboard image's name; nothing there says so", async () => {
    const { flows, state } = setup();
    const image: Raster = { name: "Clipboard", width: 2, height: 2, pixels: new Uint32Array(4) };
    host.readClipboardImage.mockResolvedValueOnce(null).mockResolvedValueOnce(image);
    await flows.pasteFromSystemClipboard();
    expect(state.errorKeys).toEqual(["clipboardEmpty"]);
    expect(state.shown).toHaveLength(0);
    await flows.pasteFromSystemClipboard();
    expect(state.shown).toEqual([{ kind: "clipboard", image: { ...image, name: "Clipboard image" } }]);
  });

  it("shows each clipboard failure as its own message", async () => {
    const { flows, errors } = setup();
    for (const text of ["CLIPBOARD_BUSY", "CLIPBOARD_IMAGE_LIMIT", "CLIPBOARD_FAILED: The display is gone", "CLIPBOARD_FAILED"]) {
      host.readClipboardImage.mockRejectedValueOnce(text);
      await flows.pasteFromSystemClipboard();
    }
    host.writeClipboardImage.mockRejectedValueOnce("CLIPBOARD_IMAGE_LIMIT");
    await flows.copyToSystemClipboard(false);
    expect(errors.filter(Boolean)).toEqual(["clipboardBusy", "clipboardLimit", "clipboardFailed", "clipboardFailed", "clipboardLimit"]);
  });
});
