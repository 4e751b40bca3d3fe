/**
 * The host's window interface: what a page may do with its own window. Both
 * pages load it on demand (`loadWindowInterface`), so a page that never
 * touches its window does not carry it. Every operation goes over the host's
 * "window" message channel, which checks it against the window's grants and
 * rejects with the host's text.
 */
import { messageHandler, viaMessage } from "./message-channel";

export interface CloseRequestEvent {
  preventDefault(): void;
}

/** The page's own window, as the host lets it be used. */
export interface HostWindow {
  readonly label: string;
  setTitle(title: string): Promise<void>;
  destroy(): Promise<void>;
  /**
   * Resolves once the window system has put the window above others (or back
   * among them); rejects when it refuses or ignores the request.
   */
  setAlwaysOnTop(onTop: boolean): Promise<void>;
  /** Whether the window system keeps the window above others now. */
  isAlwaysOnTop(): Promise<boolean>;
  /**
   * Registers a close-request handler; while one is registered the host asks
   * the page before closing. Resolves with a function that unregisters it.
   */
  onCloseRequested(handler: (event: CloseRequestEvent) => void | Promise<void>): Promise<() => void>;
}

const CLOSE_REQUEST_EVENT = "vintra:close-requested";

async function windowOperation(operation: string, args: Record<string, unknown> = {}): Promise<unknown> {
  const handler = messageHandler("window");
  if (!handler) throw "Window operations need the desktop app";
  return viaMessage(handler, { operation, ...args });
}

function currentLabel(): string {
  const fromHost = (globalThis as unknown as { __VINTRA_WINDOW_LABEL__?: string }).__VINTRA_WINDOW_LABEL__;
  return typeof fromHost === "string" ? fromHost : "main";
}

export function getCurrentWindow(): HostWindow {
  return {
    label: currentLabel(),
    async setTitle(title) {
      await windowOperation("setTitle", { title });
    },
    async destroy() {
      await windowOperation("destroy");
    },
    async setAlwaysOnTop(onTop) {
      await windowOperation("setAlwaysOnTop", { onTop });
    },
    async isAlwaysOnTop() {
      return (await windowOperation("isAlwaysOnTop")) === true;
    },
    async onCloseRequested(handler) {
      // The host dispatches CLOSE_REQUEST_EVENT on the window when the user asks
      // to close it, and closes the window itself only when no listener is
      // registered. The handler closes explicitly with destroy().
      const listener = () => {
        void handler({ preventDefault() {} });
      };
      window.addEventListener(CLOSE_REQUEST_EVENT, listener);
      await windowOperation("listenCloseRequested", { listen: true });
      return () => {
        window.removeEventListener(CLOSE_REQUEST_EVENT, listener);
        void windowOperation("listenCloseRequested", { listen: false }).catch(() => undefined);
      };
    },
  };
}
