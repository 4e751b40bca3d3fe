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
import { KeptImages } from "../preview/preview-images";
import { PREVIEW_SESSION_KEY } from "../preview/preview-protocol";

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

/**
 * A preview page on the session's channel, as the editor hears it. Like a
 * page it pings every second, so a slow run never makes it look silent; it
 * acknowledges frames by hand until `ackAll`. Frames are heard with their
 * pixels whole, as the page's kept images give them.
 */
function joinAsPreview() {
  const channel = new BroadcastChannel(`kadro-preview-${SESSION}`);
  const heard: Record<string, unknown>[] = [];
  const kept = new KeptImages();
  let acking = false;
  const post = (message: Record<string, unknown>) => channel.postMessage({ client: CLIENT, ...message });
  channel.onmessage = (event) => {
    const frame = event.data?.type === "frame";
    heard.push(frame ? { ...event.data, pixels: kept.take(event.data) } : event.data);
    if (acking && frame) post({ type: "ack", id: event.data.id });
  };
  const pinger = setInterval(() => post({ type: "ping" }), 1000);
  const frames = () => heard.filter((message) => message.type === "frame");
  const ackAll = () => {
    acking = true;
    const last = frames().at(-1);
    if (last) post({ type: "ack", id: last.id });
  };
  const close = () => {
    clearInterval(pinger);
    channel.close();
  };
  return { heard, post, frames, ackAll, close };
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
      await vi.waitFor(() => expect(preview.frames().length).toBeGreaterThan(0), { timeout: 10_000 });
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

      // A stroke's pixels reach the preview without the root re-rendering, once the frame in flight is acknowledged.
      act(() => {
        engine.beginStroke();
        engine.setPixel(1, 0, 0x336699ff);
        engine.invalidate(engine.frame.id);
        engine.emit();
      });
      preview.ackAll();
      await vi.waitFor(() => expect(preview.frames().some((frame) => (frame.pixels as Uint32Array)[1] === 0x336699ff)).toBe(true), { timeout: 10_000 });
      act(() => engine.endStroke());

      // Play requests from the preview start playback in the editor.
      preview.post({ type: "ping" });
      preview.post({ type: "toggle" });
      await vi.waitFor(() => expect(screen.getAllByRole("button", { name: "Pause animation" }).length).toBeGreaterThan(0), { timeout: 10_000 });
      await vi.waitFor(() => expect(preview.frames().some((frame) => frame.playing === true)).toBe(true), { timeout: 10_000 });
    } finally {
      preview.close();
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
