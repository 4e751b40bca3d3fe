// @vitest-environment jsdom
/**
 * The editor's side of the detached preview inside the real root: its button,
 * and what goes out on the session's channel when a preview page joins.
 */
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { setLanguage, setupI18n } from "../i18n";
import { EditorEngine } from "../model/engine";
import { withoutCanvasContext } from "../panels/panel-test-helpers";
import { App } from "./App";
import { PREVIEW_SESSION_KEY } from "./preview-protocol";

const SESSION = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
const CLIENT = "preview-page-1";

beforeAll(() => {
  setupI18n("en");
  withoutCanvasContext();
});
beforeEach(async () => {
  localStorage.clear();
  sessionStorage.setItem(PREVIEW_SESSION_KEY, SESSION);
  await setLanguage("en");
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

/** A preview page on the session's channel, as the editor hears it. */
function joinAsPreview() {
  const channel = new BroadcastChannel(`kadro-preview-${SESSION}`);
  const heard: Record<string, unknown>[] = [];
  channel.onmessage = (event) => void heard.push(event.data);
  const post = (message: Record<string, unknown>) => channel.postMessage({ client: CLIENT, ...message });
  const frames = () => heard.filter((message) => message.type === "frame");
  return { channel, heard, post, frames };
}

const openButton = () => screen.getByRole("button", { name: "Open detached preview" });

describe("detached preview in the editor", () => {
  it("serves a preview that says hello: pong, the shown frame, stroke pixels, and its play requests", async () => {
    const engine = new EditorEngine();
    render(<App engine={engine} />);
    expect(openButton().getAttribute("aria-pressed")).toBe("false");
    const preview = joinAsPreview();
    try {
      preview.post({ type: "hello" });
      await vi.waitFor(() => expect(preview.frames()).toHaveLength(1), { timeout: 10_000 });
      expect(preview.heard[0]).toEqual({ type: "pong", client: CLIENT });
      const first = preview.frames()[0];
      expect(first).toMatchObject({
        client: CLIENT,
        id: 1,
        width: 32,
        height: 32,
        name: "Untitled",
        tag: "",
        frameCount: 1,
        frameIndex: 0,
        durationMs: 100,
        playing: false,
        canControl: true,
        language: "en",
        appearance: { theme: "dark", accent: "green" },
      });
      expect((first.pixels as Uint32Array).length).toBe(32 * 32);
      await vi.waitFor(() => expect(openButton().getAttribute("aria-pressed")).toBe("true"), { timeout: 10_000 });

      // A stroke's pixels reach the preview without the root re-rendering, after the ack.
      act(() => {
        engine.beginStroke();
        engine.setPixel(1, 0, 0x336699ff);
        engine.invalidate(engine.frame.id);
        engine.emit();
      });
      preview.post({ type: "ack", id: 1 });
      await vi.waitFor(() => expect(preview.frames()).toHaveLength(2), { timeout: 10_000 });
      expect((preview.frames()[1].pixels as Uint32Array)[1]).toBe(0x336699ff);
      act(() => engine.endStroke());

      // Play requests from the preview start playback in the editor.
      preview.post({ type: "ack", id: 2 });
      preview.post({ type: "toggle" });
      await vi.waitFor(() => expect(screen.getAllByRole("button", { name: "Pause animation" }).length).toBeGreaterThan(0), { timeout: 10_000 });
      await vi.waitFor(() => expect(preview.frames().at(-1)).toMatchObject({ playing: true }), { timeout: 10_000 });
    } finally {
      preview.channel.close();
    }
  });

  it("opens a popup outside the desktop app, focuses it while open, and reports a blocked one", async () => {
    const focus = vi.fn();
    const open = vi.fn().mockReturnValueOnce(null).mockReturnValue({ closed: false, focus });
    vi.stubGlobal("open", open);
    render(<App engine={new EditorEngine()} />);
    fireEvent.click(openButton());
    await screen.findByText("Cannot open the preview. Retry, or allow popups in browser mode.");
    expect(open).toHaveBeenCalledWith(`preview.html?session=${SESSION}`, `kadro-preview-${SESSION}`, "popup,width=440,height=480");
    fireEvent.click(document.querySelector(".error-modal .modal-actions button")!);
    // A dialog was open meanwhile; with it gone the button works again.
    await vi.waitFor(() => expect((openButton() as HTMLButtonElement).disabled).toBe(false), { timeout: 10_000 });
    fireEvent.click(openButton());
    await vi.waitFor(() => expect(open).toHaveBeenCalledTimes(2), { timeout: 10_000 });
    fireEvent.click(openButton());
    await vi.waitFor(() => expect(focus).toHaveBeenCalledTimes(1), { timeout: 10_000 });
    expect(open).toHaveBeenCalledTimes(2);
  });
});
