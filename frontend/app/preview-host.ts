/**
 * The editor's end of the preview channel: it answers the preview's
 * heartbeats, sends it the shown frame whenever what the preview shows has
 * changed, one frame in flight at a time, and takes its play/pause requests.
 *
 * Which preview is served: a preview that says "hello" (a page that has just
 * started) always takes over; a "ping" from another preview is adopted only
 * while none is served, for instance after the served one said "bye" or went
 * silent. Two preview pages on one session therefore never take turns: the
 * newest one keeps the frames and the older one goes quiet.
 *
 * Frames: every change marks the state dirty and schedules a send 16 ms
 * later, merging bursts; while a frame waits for its ack nothing more is
 * sent, and changes meanwhile go out merged after the ack. At send time the
 * frame is compared with the last one the served preview got, and an
 * unchanged frame is not sent at all (re-renders of the editor that change
 * nothing the preview shows cost no copy of the pixels). The pixels of a
 * frame that is sent travel as little as the images the preview keeps allow
 * (see `preview-images`).
 */
import { SentImages } from "./preview-images";
import { FLIGHT_LIMIT_MS, PING_INTERVAL_MS, SEND_DELAY_MS, SILENCE_LIMIT_MS, browserTimers, isClientId, type PreviewFrameFields, type PreviewMessage, type PreviewTimers } from "./preview-protocol";

export interface PreviewHostDeps {
  send(message: PreviewMessage): void;
  /**
   * The frame fields as they are now; called only when a frame may go out.
   * Null while they are not ready: the host sends once notified again.
   */
  source(): PreviewFrameFields | null;
  toggle(): void;
  connected(flag: boolean): void;
  timers?: PreviewTimers;
}

function sameAppearance(a: PreviewFrameFields["appearance"], b: PreviewFrameFields["appearance"]): boolean {
  return (Object.keys(a) as (keyof typeof a)[]).every((key) => a[key] === b[key]);
}

function samePixels(a: Uint32Array, b: Uint32Array): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

/** Whether `next` shows exactly what `last` showed; `last` holds its own copy of the pixels. */
export function sameFrameFields(last: PreviewFrameFields, next: PreviewFrameFields): boolean {
  return (
    last.width === next.width &&
    last.height === next.height &&
    last.name === next.name &&
    last.tag === next.tag &&
    last.frameCount === next.frameCount &&
    last.frameIndex === next.frameIndex &&
    last.durationMs === next.durationMs &&
    last.playing === next.playing &&
    last.canControl === next.canControl &&
    last.language === next.language &&
    sameAppearance(last.appearance, next.appearance) &&
    samePixels(last.pixels, next.pixels)
  );
}

export class PreviewHost {
  client = "";
  /** When the served preview was last heard (monotonic milliseconds). */
  seen = 0;
  dirty = true;
  serial = 0;
  flight = 0;
  sentAt = 0;
  disposed = false;
  private scheduled: unknown = null;
  private readonly timer: unknown;
  /** The last frame the served preview got; null when it must get the next one whatever it shows. */
  private lastSent: PreviewFrameFields | null = null;
  /** What the served preview keeps of the images it was sent. */
  private readonly images = new SentImages();
  private readonly timers: PreviewTimers;

  constructor(private readonly deps: PreviewHostDeps) {
    this.timers = deps.timers ?? browserTimers;
    this.timer = this.timers.setInterval(() => this.watch(), PING_INTERVAL_MS);
  }

  receive(message: unknown): void {
    if (this.disposed || typeof message !== "object" || message === null) return;
    const { type, client } = message as { type?: unknown; client?: unknown };
    if (!isClientId(client)) return;
    if (type === "hello" || type === "ping") {
      if (client !== this.client) {
        if (type === "ping" && this.client !== "") return;
        this.adopt(client);
      }
      this.seen = this.timers.now();
      this.deps.send({ type: "pong", client: this.client });
      this.schedule();
      return;
    }
    if (client !== this.client) return;
    if (type === "ack") {
      if ((message as { id?: unknown }).id !== this.flight || this.flight === 0) return;
      this.flight = 0;
      this.schedule();
    } else if (type === "toggle") {
      this.deps.toggle();
    } else if (type === "bye") {
      this.disconnect();
    }
  }

  notify(): void {
    if (this.disposed) return;
    this.dirty = true;
    this.schedule();
  }

  schedule(): void {
    if (this.disposed || this.client === "" || this.flight !== 0 || !this.dirty || this.scheduled !== null) return;
    this.scheduled = this.timers.setTimeout(() => {
      this.scheduled = null;
      this.sendFrame();
    }, SEND_DELAY_MS);
  }

  disconnect(): void {
    this.client = "";
    this.flight = 0;
    this.dirty = true;
    this.lastSent = null;
    this.images.forget();
    if (this.scheduled !== null) {
      this.timers.clearTimeout(this.scheduled);
      this.scheduled = null;
    }
    this.deps.connected(false);
  }

  dispose(): void {
    if (this.disposed) return;
    this.deps.send({ type: "closed", client: this.client });
    this.disposed = true;
    this.timers.clearInterval(this.timer);
    this.disconnect();
  }

  private adopt(client: string): void {
    this.client = client;
    this.flight = 0;
    this.dirty = true;
    this.lastSent = null;
    this.images.forget();
    this.deps.connected(true);
  }

  private sendFrame(): void {
    if (this.disposed || this.client === "" || this.flight !== 0 || !this.dirty) return;
    const fields = this.deps.source();
    if (fields === null) return;
    this.dirty = false;
    if (this.lastSent !== null && sameFrameFields(this.lastSent, fields)) return;
    const { pixels, ...rest } = fields;
    // `sent` is a copy: the pixels may be a live array that later strokes change in place.
    const { members, sent } = this.images.carry(pixels, fields.width);
    this.lastSent = { ...fields, pixels: sent };
    this.serial += 1;
    this.flight = this.serial;
    this.sentAt = this.timers.now();
    this.deps.send({ ...rest, ...members, type: "frame", client: this.client, id: this.flight });
  }

  private watch(): void {
    if (this.client === "") return;
    const now = this.timers.now();
    if (now - this.seen > SILENCE_LIMIT_MS) {
      this.disconnect();
    } else if (this.flight !== 0 && now - this.sentAt > FLIGHT_LIMIT_MS) {
      // The preview may have lost it (a reload in between), or lacked an image it named: send
      // what it shows again, whole, under a new id.
      this.flight = 0;
      this.lastSent = null;
      this.images.forget();
      this.notify();
    }
  }
}
