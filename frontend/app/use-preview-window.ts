/**
 * The editor window's side of the detached preview: the channel with its
 * `PreviewHost`, and the opener of the preview window.
 *
 * The host hears of every change that may alter what the preview shows: each
 * render of the caller, and each notification of the stores it names in
 * `watch` (the engine notifies a stroke's pixels and playback its steps
 * without re-rendering the root). It sends a frame only when what the preview
 * shows did change.
 */
import { useCallback, useEffect, useRef, useState } from "react";
import { inDesktopHost, invoke } from "../host/bridge";
import { PreviewHost } from "./preview-host";
import { previewChannelName, previewSessionId, type PreviewFrameFields } from "../preview/preview-protocol";

/** A store's subscribe: takes a listener, answers the function that removes it. */
export type Subscribe = (listener: () => void) => () => void;

export interface PreviewWindow {
  /** Opens the preview window, or brings it forward; rejects when it cannot. */
  open(): Promise<void>;
  /** A preview page is served now. */
  connected: boolean;
  opening: boolean;
}

const POPUP_FEATURES = "popup,width=440,height=480";

export function usePreviewWindow(source: () => PreviewFrameFields | null, toggle: () => void, watch: readonly Subscribe[] = []): PreviewWindow {
  const [session] = useState(() => previewSessionId());
  const [connected, setConnected] = useState(false);
  const [opening, setOpening] = useState(false);
  const openingNow = useRef(false);
  const popup = useRef<Window | null>(null);
  const host = useRef<PreviewHost | null>(null);
  const latest = useRef({ source, toggle });
  latest.current = { source, toggle };

  useEffect(() => {
    if (typeof BroadcastChannel === "undefined") return;
    const channel = new BroadcastChannel(previewChannelName(session));
    const served = new PreviewHost({
      send: (message) => channel.postMessage(message),
      source: () => latest.current.source(),
      toggle: () => latest.current.toggle(),
      connected: setConnected,
    });
    channel.onmessage = (event) => served.receive(event.data);
    host.current = served;
    return () => {
      host.current = null;
      served.dispose();
      channel.close();
    };
  }, [session]);

  useEffect(() => {
    const stops = watch.map((subscribe) => subscribe(() => host.current?.notify()));
    return () => stops.forEach((stop) => stop());
    // The stores themselves are the dependencies, not the array that holds them.
  }, watch);

  useEffect(() => {
    host.current?.notify();
  });

  const open = useCallback(async () => {
    if (openingNow.current) return;
    openingNow.current = true;
    setOpening(true);
    try {
      if (inDesktopHost()) {
        await invoke("open_preview", { session });
      } else if (popup.current && !popup.current.closed) {
        popup.current.focus();
      } else {
        const opened = window.open(`preview.html?session=${session}`, previewChannelName(session), POPUP_FEATURES);
        if (!opened) throw new Error("previewOpenFailed");
        popup.current = opened;
      }
    } finally {
      openingNow.current = false;
      setOpening(false);
    }
  }, [session]);

  return { open, connected, opening };
}
