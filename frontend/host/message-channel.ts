/**
 * The host's message channels as the page sees them: the handlers the host
 * puts on the page's global object, and the one way to post to them. Both the
 * command call's fallback (`./bridge`) and the window interface (`./window`)
 * go through here, so neither has to import the other.
 */

interface HostMessageHandler {
  postMessage(message: unknown): Promise<unknown>;
}

interface HostGlobal {
  __VINTRA_DESKTOP__?: boolean;
  webkit?: { messageHandlers?: Record<string, HostMessageHandler | undefined> };
}

export function hostGlobal(): HostGlobal {
  return globalThis as unknown as HostGlobal;
}

export function messageHandler(name: string): HostMessageHandler | undefined {
  return hostGlobal().webkit?.messageHandlers?.[name];
}

/** The message channel rejects with an Error; callers expect the failure text itself. */
export async function viaMessage(handler: HostMessageHandler, message: unknown): Promise<unknown> {
  try {
    return await handler.postMessage(message);
  } catch (failure) {
    throw failure instanceof Error ? failure.message : failure;
  }
}
