/**
 * The detached preview window's page: it shows the frame the editor sends
 * over the preview channel, large, in the editor's appearance and language,
 * and can keep its window above others. It edits nothing; play and pause are
 * requests to the editor, which owns playback.
 */
import { Pause, Pin, Play } from "lucide-react";
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { previewChannelName, isPreviewSessionId, type PreviewMessage, type PreviewTimers } from "./preview-protocol";
import { ChoiceSelect } from "../ui/ChoiceSelect";
import { isImeComposing, isTextInputTarget } from "../ui/input-checks";
import { RgbaImages } from "../canvas/surface";
import { ZOOM_LEVELS, fitZoom } from "../canvas/viewport";
import { inDesktopHost, loadWindowInterface } from "../host/bridge";
import { currentLanguage, setLanguage } from "../i18n";
import { useAppearance } from "../styles/use-appearance";
import { PreviewLink, type PreviewLinkState } from "./preview-link";
import "../styles/preview.css";

/** The channel as the page uses it: a broadcast channel of the web view, or a test's stand-in. */
export interface PreviewChannel {
  postMessage(message: PreviewMessage): void;
  close(): void;
  onmessage: ((event: MessageEvent) => void) | null;
}

export interface PreviewAppProps {
  /** The page address's query; the session comes from its `session` parameter. */
  search?: string;
  openChannel?: (name: string) => PreviewChannel;
  clientId?: string;
  timers?: PreviewTimers;
}

type Background = "checker" | "dark" | "light";

/** The stage before it has been measured. */
const INITIAL_STAGE = { width: 400, height: 340 };
/** The fit treats the stage as this much larger: the fit's own margin is meant for the editor's roomier viewport. */
const FIT_STAGE_EXTRA = 64;
const LARGEST_PREVIEW_ZOOM = 16;

function openBroadcastChannel(name: string): PreviewChannel {
  return new BroadcastChannel(name) as unknown as PreviewChannel;
}

function zoomLabel(level: number): string {
  return `${level * 100}%`;
}

export function PreviewApp({ search = globalThis.location?.search ?? "", openChannel = openBroadcastChannel, clientId, timers }: PreviewAppProps) {
  const { t, i18n } = useTranslation();
  const session = useMemo(() => new URLSearchParams(search).get("session"), [search]);
  const [client] = useState(() => clientId ?? crypto.randomUUID());
  const [link, setLink] = useState<PreviewLink | null>(null);
  const [{ connected, frame }, setState] = useState<PreviewLinkState>({ connected: false, frame: null });
  const [zoom, setZoom] = useState("fit");
  const [background, setBackground] = useState<Background>("checker");
  const [pinned, setPinned] = useState(false);
  const [pinBusy, setPinBusy] = useState(false);
  const [pinFailed, setPinFailed] = useState(false);
  const [stage, setStage] = useState(INITIAL_STAGE);
  const stageRef = useRef<HTMLDivElement>(null);
  const canvasRef = useRef<HTMLCanvasElement>(null);
  // Frames' pixels never change once received; the images the preview keeps are shown again and again.
  const rgbaImages = useRef<RgbaImages | null>(null);
  const desktop = inDesktopHost();

  // The channel: joined only with a valid session; left with a goodbye when the page goes.
  useEffect(() => {
    if (!isPreviewSessionId(session)) return;
    const channel = openChannel(previewChannelName(session));
    const joined = new PreviewLink({ client, post: (message) => channel.postMessage(message), changed: setState, timers });
    channel.onmessage = (event) => joined.receive(event.data);
    setLink(joined);
    joined.start();
    const leave = () => {
      joined.stop();
      channel.close();
    };
    window.addEventListener("pagehide", leave);
    return () => {
      window.removeEventListener("pagehide", leave);
      leave();
    };
  }, [session, client, openChannel, timers]);

  // The editor's look and language; the stored look until the first frame.
  const appearanceKey = frame ? JSON.stringify(frame.appearance) : "";
  // Keyed on the look itself: frames arrive many times a second, looks rarely change.
  const shownAppearance = useMemo(() => frame?.appearance ?? null, [appearanceKey]);
  useAppearance(shownAppearance);
  const frameLanguage = frame?.language;
  useEffect(() => {
    if (frameLanguage && frameLanguage !== currentLanguage(i18n)) void setLanguage(frameLanguage);
  }, [frameLanguage, i18n]);

  const title = `${frame?.name || t("untitled")} · ${t("detachedPreviewTitle")}`;
  useEffect(() => {
    document.title = title;
    if (inDesktopHost()) {
      loadWindowInterface()
        .then(({ getCurrentWindow }) => getCurrentWindow().setTitle(title))
        .catch(() => undefined);
    }
  }, [title]);

  // After a reload the window may still be on top: the pin starts from what the window system says.
  useEffect(() => {
    if (!inDesktopHost()) return;
    let current = true;
    loadWindowInterface()
      .then(({ getCurrentWindow }) => getCurrentWindow().isAlwaysOnTop())
      .then((onTop) => {
        if (current) setPinned(onTop);
      })
      .catch(() => undefined);
    return () => {
      current = false;
    };
  }, []);

  useEffect(() => {
    const element = stageRef.current;
    if (!element || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(([entry]) => {
      const { width, height } = entry.contentRect;
      setStage({ width, height });
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  // Each new frame is drawn at once and acknowledged; the editor sends the next one after the ack.
  useLayoutEffect(() => {
    const canvas = canvasRef.current;
    if (!frame || !link) return;
    if (canvas) {
      if (canvas.width !== frame.width) canvas.width = frame.width;
      if (canvas.height !== frame.height) canvas.height = frame.height;
      const context = canvas.getContext("2d");
      if (context) {
        rgbaImages.current ??= new RgbaImages((width, height) => context.createImageData(width, height));
        const image = rgbaImages.current.of(frame.pixels, frame.width, frame.height);
        context.putImageData(image, 0, 0);
      }
    }
    link.acknowledge(frame.id);
  }, [frame, link]);

  const canToggle = connected && frame?.canControl === true;
  const toggle = () => link?.toggle();
  const toggleRef = useRef(toggle);
  toggleRef.current = toggle;
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== "p" && event.key !== "P") return;
      if (isImeComposing(event) || isTextInputTarget(event.target) || event.ctrlKey || event.metaKey || event.altKey) return;
      event.preventDefault();
      if (!event.repeat) toggleRef.current();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, []);

  const changePin = () => {
    if (!desktop || pinBusy) return;
    setPinBusy(true);
    setPinFailed(false);
    loadWindowInterface()
      .then(({ getCurrentWindow }) => getCurrentWindow().setAlwaysOnTop(!pinned))
      .then(
        () => setPinned(!pinned),
        () => setPinFailed(true),
      )
      .finally(() => setPinBusy(false));
  };

  const scale =
    zoom === "fit" ? (frame ? fitZoom(frame.width, frame.height, stage.width + FIT_STAGE_EXTRA, stage.height + FIT_STAGE_EXTRA) : 1) : Number(zoom);
  const zoomOptions = [
    { value: "fit", label: t("previewFit") },
    ...ZOOM_LEVELS.filter((level) => level <= LARGEST_PREVIEW_ZOOM).map((level) => ({ value: String(level), label: zoomLabel(level) })),
  ];
  const backgroundOptions = [
    { value: "checker", label: t("sliceChecker") },
    { value: "dark", label: t("sliceDark") },
    { value: "light", label: t("sliceLight") },
  ];
  const playLabel = t(frame?.playing ? "pause" : "play");
  const status =
    connected && frame
      ? `${frame.width} × ${frame.height} · ${t("frameNumber", { n: frame.frameIndex + 1 })} / ${frame.frameCount} · ${frame.durationMs} ms${frame.tag ? ` · ${frame.tag}` : ""}`
      : t("previewDisconnected");

  return (
    <main className="detached-preview">
      <header className="detached-preview-header">
        {frame ? <strong title={frame.name}>{frame.name}</strong> : <strong>{t("detachedPreviewTitle")}</strong>}
        <button
          type="button"
          className={`icon-button${pinned ? " active" : ""}`}
          aria-label={t("previewPin")}
          title={desktop ? t("previewPin") : t("previewPinDesktop")}
          aria-pressed={pinned}
          disabled={!desktop || pinBusy}
          onClick={changePin}
        >
          <Pin aria-hidden="true" size={15} />
        </button>
      </header>
      <div className="detached-preview-controls">
        <button type="button" className="icon-button" aria-label={playLabel} title={`${playLabel} (P)`} disabled={!canToggle} onClick={toggle}>
          {frame?.playing ? <Pause aria-hidden="true" size={15} /> : <Play aria-hidden="true" size={15} />}
        </button>
        <label className="detached-preview-choice">
          <span>{t("zoom")}</span>
          <ChoiceSelect label={t("previewScale")} value={zoom} options={zoomOptions} onChange={setZoom} />
        </label>
        <label className="detached-preview-choice">
          <span>{t("previewBackground")}</span>
          <ChoiceSelect label={t("previewBackground")} value={background} options={backgroundOptions} onChange={(value) => setBackground(value as Background)} />
        </label>
      </div>
      <div className="detached-preview-stage" ref={stageRef}>
        <div className="detached-preview-image">
          {frame ? (
            <canvas
              ref={canvasRef}
              className="pixel-surface pixel-image"
              tabIndex={0}
              aria-label={t("detachedPreviewCanvas")}
              data-frame={frame.frameIndex}
              data-playing={frame.playing}
              data-background={background}
              style={{ width: frame.width * scale, height: frame.height * scale }}
            />
          ) : (
            <p className="detached-preview-waiting">{t("previewWaiting")}</p>
          )}
        </div>
      </div>
      <footer className="detached-preview-footer">
        <span role="status">{status}</span>
        <span className="detached-preview-note">{t("previewSharedPlayback")}</span>
        {pinFailed && (
          <span className="error-message" role="alert">
            {t("previewPinFailed")}
          </span>
        )}
      </footer>
    </main>
  );
}
