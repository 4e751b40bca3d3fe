// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { getCurrentWindow } from "./window";

function installHandlers(handlers: Record<string, { postMessage: ReturnType<typeof vi.fn> }>) {
  (globalThis as unknown as { webkit?: unknown }).webkit = { messageHandlers: handlers };
}

afterEach(() => {
  delete (globalThis as unknown as { webkit?: unknown }).webkit;
});

describe("getCurrentWindow", () => {
  it("sends each operation to the window channel and rejects with the host's text", async () => {
    const windowChannel = { postMessage: vi.fn().mockResolvedValue(null) };
    installHandlers({ window: windowChannel });
    const current = getCurrentWindow();
    await current.setTitle("• Sprite — vintra");
    await current.setAlwaysOnTop(true);
    await current.destroy();
    windowChannel.postMessage.mockResolvedValueOnce(true);
    expect(await current.isAlwaysOnTop()).toBe(true);
    expect(windowChannel.postMessage.mock.calls.map((call) => call[0])).toEqual([
      { operation: "setTitle", title: "• Sprite — vintra" },
      { operation: "setAlwaysOnTop", onTop: true },
      { operation: "destroy" },
      { operation: "isAlwaysOnTop" },
    ]);
    windowChannel.postMessage.mockRejectedValue(new Error("Command window.destroy not allowed by ACL"));
    await expect(current.destroy()).rejects.toBe("Command window.destroy not allowed by ACL");
  });

  it("hands close requests to the handler while registered", async () => {
    const windowChannel = { postMessage: vi.fn().mockResolvedValue(null) };
    installHandlers({ window: windowChannel });
    const handler = vi.fn();
    const unlisten = await getCurrentWindow().onCloseRequested(handler);
    window.dispatchEvent(new Event("vintra:close-requested"));
    expect(handler).toHaveBeenCalledTimes(1);
    unlisten();
    window.dispatchEvent(new Event("vintra:close-requested"));
    expect(handler).toHaveBeenCalledTimes(1);
    expect(windowChannel.postMessage.mock.calls.map((call) => call[0])).toEqual([
      { operation: "listenCloseRequested", listen: true },
      { operation: "listenCloseRequested", listen: false },
    ]);
  });

  it("refuses window operations outside the desktop app", async () => {
    await expect(getCurrentWindow().setTitle("x")).rejects.toBe("Window operations need the desktop app");
  });
});
