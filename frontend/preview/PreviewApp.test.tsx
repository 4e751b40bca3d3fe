// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { PreviewFrame, PreviewMessage, PreviewTimers } from "./preview-protocol";
import { currentLanguage, setLanguage, setupI18n } from "../i18n";
import { DEFAULT_APPEARANCE } from "../styles/appearance";
import { PreviewApp, type PreviewChannel } from "./PreviewApp";

const SESSION = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
const CLIENT = "11111111-2222-4333-8444-555555555555";

/** Timers that never fire: these tests drive the page by messages alone. */
const stillTimers: PreviewTimers = { now: () => 0, setTimeout: () => 0, clearTimeout: () => {}, setInterval: () => 0, clearInterval: () => {} };

interface Drawn {
  width: number;
  height: number;
  bytes: number[];
}

let drawn: Drawn[];
let posted: PreviewMessage[];
let opened: string[];
let channel: PreviewChannel;

function openChannel(name: string): PreviewChannel {
  opened.push(name);
  channel = {
    onmessage: null,
    postMessage: (message) => void posted.push(structuredClone(message)),
    close: () => {},
  };
  return channel;
}

function hear(message: unknown) {
  act(() => channel.onmessage?.({ data: message } as MessageEvent));
}

function frame(overrides: Partial<PreviewFrame> = {}): PreviewFrame {
  return {
    type: "frame",
    client: CLIENT,
    id: 1,
    width: 2,
    height: 1,
    pixels: new Uint32Array([0xff0000ff, 0x00000000]),
    name: "walk",
    tag: "",
    frameCount: 4,
    frameIndex: 2,
    durationMs: 120,
    playing: false,
    canControl: true,
    language: "en",
    appearance: { ...DEFAULT_APPEARANCE },
    ...overrides,
  };
}

function renderPage(search = `?session=${SESSION}`) {
  return render(<PreviewApp search={search} openChannel={openChannel} clientId={CLIENT} timers={stillTimers} />);
}

type WindowCall = { operation: string; onTop?: boolean };

/** The host's window channel: answers each operation with `answer`. */
function installDesktop(answer: (call: WindowCall) => Promise<unknown>) {
  const calls: WindowCall[] = [];
  const global = globalThis as unknown as { __VINTRA_DESKTOP__?: boolean; webkit?: unknown };
  global.__VINTRA_DESKTOP__ = true;
  global.webkit = {
    messageHandlers: {
      window: {
        postMessage: (call: WindowCall) => {
          calls.push(call);
          return answer(call);
        },
      },
    },
  };
  return calls;
}

beforeAll(() => {
  setupI18n("en");
  HTMLCanvasElement.prototype.getContext = function (this: HTMLCanvasElement) {
    const canvas = this;
    return {
      createImageData: (width: number, height: number) => ({ width, height, data: new Uint8ClampedArray(width * height * 4) }),
      putImageData: (image: ImageData) => void drawn.push({ width: canvas.width, height: canvas.height, bytes: [...image.data] }),
    };
  } as never;
});

beforeEach(async () => {
  drawn = [];
  posted = [];
  opened = [];
  localStorage.clear();
  await setLanguage("en");
});

afterEach(() => {
  cleanup();
  const global = globalThis as unknown as { __VINTRA_DESKTOP__?: boolean; webkit?: unknown };
  delete global.__VINTRA_DESKTOP__;
  delete global.webkit;
});

describe("PreviewApp", () => {
  it("without a valid session opens no channel and keeps waiting", () => {
    renderPage(`?session=${SESSION.toUpperCase()}`);
    expect(opened).toEqual([]);
    expect(screen.getByText("Waiting for the editor…")).toBeTruthy();
    expect(screen.getByRole("status").textContent).toBe("Editor is disconnected");
    expect(document.title).toBe("Untitled · Animation preview");
  });

  it("joins its session's channel, draws each frame before acknowledging it and describes it", () => {
    renderPage();
    expect(opened).toEqual([`kadro-preview-${SESSION}`]);
    expect(posted).toEqual([{ type: "hello", client: CLIENT }]);

    hear(frame({ tag: "run" }));
    expect(drawn).toEqual([{ width: 2, height: 1, bytes: [255, 0, 0, 255, 0, 0, 0, 0] }]);
    expect(posted.at(-1)).toEqual({ type: "ack", client: CLIENT, id: 1 });
    const canvas = screen.getByLabelText("Detached preview canvas") as HTMLCanvasElement;
    expect(canvas.dataset).toMatchObject({ frame: "2", playing: "false", background: "checker" });
    // Fit: the largest level up to 16 that leaves the margin in the 400 x 340 stage.
    expect([canvas.style.width, canvas.style.height]).toEqual(["32px", "16px"]);
    expect(screen.getByRole("status").textContent).toBe("2 × 1 · Frame 3 / 4 · 120 ms · run");
    expect(document.title).toBe("walk · Animation preview");
    expect(screen.getByText("walk").getAttribute("title")).toBe("walk");

    // Messages for another preview, and invalid frames, change nothing.
    hear(frame({ id: 2, client: "someone-else" }));
    hear(frame({ id: 3, width: 1025 }));
    expect(drawn).toHaveLength(1);
    expect(posted.filter((message) => message.type === "ack")).toHaveLength(1);

    hear({ type: "closed", client: CLIENT });
    expect(screen.getByRole("status").textContent).toBe("Editor is disconnected");
    expect(screen.getByLabelText("Detached preview canvas")).toBeTruthy();
  });

  it("takes the editor's language and look from the frames", async () => {
    localStorage.setItem("kadro.appearance.v1", JSON.stringify({ version: 1, settings: { ...DEFAULT_APPEARANCE, accent: "violet" } }));
    renderPage();
    expect(document.documentElement.dataset.accent).toBe("violet");
    hear(frame({ language: "zh-CN", appearance: { ...DEFAULT_APPEARANCE, theme: "light", accent: "amber" } }));
    await act(async () => {});
    expect(currentLanguage()).toBe("zh-CN");
    expect(document.documentElement.dataset).toMatchObject({ theme: "light", accent: "amber" });
    expect(document.title).toBe("walk · 动画预览");
  });

  it("asks the editor to play or pause by button and by P, only while the editor takes requests", () => {
    renderPage();
    const play = () => screen.getByRole("button", { name: /^(Play|Pause) animation$/ }) as HTMLButtonElement;
    expect(play().disabled).toBe(true);
    hear(frame());
    hear({ type: "pong", client: CLIENT });
    expect(play().title).toBe("Play animation (P)");
    fireEvent.click(play());
    fireEvent.keyDown(window, { key: "p" });
    fireEvent.keyDown(window, { key: "P", repeat: true });
    fireEvent.keyDown(window, { key: "p", ctrlKey: true });
    const toggles = () => posted.filter((message) => message.type === "toggle").length;
    expect(toggles()).toBe(2);

    hear(frame({ id: 2, playing: true, canControl: false }));
    expect(play().getAttribute("aria-label")).toBe("Pause animation");
    expect(play().disabled).toBe(true);
    fireEvent.keyDown(window, { key: "p" });
    expect(toggles()).toBe(2);
  });

  it("scales by the chosen zoom and shows the chosen background", () => {
    renderPage();
    hear(frame());
    fireEvent.click(screen.getByRole("combobox", { name: "Preview zoom" }));
    fireEvent.click(screen.getByRole("option", { name: "400%" }));
    fireEvent.click(screen.getByRole("combobox", { name: "Preview background" }));
    fireEvent.click(screen.getByRole("option", { name: "Light" }));
    const canvas = screen.getByLabelText("Detached preview canvas") as HTMLCanvasElement;
    expect([canvas.style.width, canvas.style.height, canvas.dataset.background]).toEqual(["8px", "4px", "light"]);
    const levels = screen.getByRole("combobox", { name: "Preview zoom" });
    fireEvent.click(levels);
    expect(screen.getAllByRole("option").map((option) => option.textContent)).toEqual(["Fit window", "12.5%", "25%", "50%", "100%", "200%", "300%", "400%", "600%", "800%", "1200%", "1600%"]);
  });

  it("says goodbye when the page goes", () => {
    renderPage();
    act(() => void window.dispatchEvent(new Event("pagehide")));
    expect(posted.at(-1)).toEqual({ type: "bye", client: CLIENT });
  });
});

describe("PreviewApp pin", () => {
  it("is unavailable outside the desktop app", () => {
    renderPage();
    const pin = screen.getByRole("button", { name: "Keep preview on top" }) as HTMLButtonElement;
    expect(pin.disabled).toBe(true);
    expect(pin.title).toBe("Always on top is available on desktop");
  });

  it("starts from the window's real state, flips on success and keeps its state on failure", async () => {
    let refuse = false;
    const calls = installDesktop(async (call) => {
      if (call.operation === "isAlwaysOnTop") return true;
      if (call.operation === "setAlwaysOnTop" && refuse) throw new Error("The window system did not change always-on-top");
      return null;
    });
    renderPage();
    const pin = () => screen.getByRole("button", { name: "Keep preview on top" });
    await vi.waitFor(() => expect(pin().getAttribute("aria-pressed")).toBe("true"), { timeout: 10_000 });
    expect(pin().title).toBe("Keep preview on top");

    fireEvent.click(pin());
    await vi.waitFor(() => expect(pin().getAttribute("aria-pressed")).toBe("false"), { timeout: 10_000 });
    expect(calls.filter((call) => call.operation === "setAlwaysOnTop")).toEqual([{ operation: "setAlwaysOnTop", onTop: false }]);
    expect(screen.queryByRole("alert")).toBeNull();

    refuse = true;
    fireEvent.click(pin());
    await vi.waitFor(() => expect(screen.getByRole("alert").textContent).toBe("Cannot change always-on-top. Please retry."), { timeout: 10_000 });
    expect(pin().getAttribute("aria-pressed")).toBe("false");
    expect((pin() as HTMLButtonElement).disabled).toBe(false);

    // Setting its title goes to the window too; a failure there is ignored.
    expect(calls.some((call) => call.operation === "setTitle")).toBe(true);
  });
});
