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
 * after the first change not sent yet, merging bursts; while a frame waits
 * for its ack nothing more is sent, and changes meanwhile go out merged
 * after the ack, at once when they have waited 16 ms by then (a round trip
 * between the windows takes about as long: waiting 16 ms more after every
 * ack would hold a played animation to some 30 frames a second). At send
 * time the frame is compared with the last one the served preview got, and
 * an unchanged frame is not sent at all (re-renders of the editor that
 * change nothing the preview shows cost no copy of the pixels). The pixels
 * of a frame that is sent travel as little as the images the preview keeps
 * allow (see `preview-images`).
 */
import { SentImages } from "../preview/preview-images";
import { FLIGHT_LIMIT_MS, PING_INTERVAL_MS, SEND_DELAY_MS, SILENCE_LIMIT_MS, browserTimers, isClientId, type PreviewFrameFields, type PreviewMessage, type PreviewTimers } from "../preview/preview-protocol";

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

/** What a frame shows besides its pixels. */
type FrameState = Omit<PreviewFrameFields, "pixels">;

/** Whether `next` shows what `last` showed, the pixels aside. */
function sameFrameState(last: FrameState, next: FrameState): boolean {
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
    sameAppearance(last.appearance, next.appearance)
  );
}

export class PreviewHost {
  client = "";
  /** When the served preview was last heard (monotonic milliseconds). */
  seen = 0;
  dirty = true;
  /** When the first change not sent yet was made (monotonic milliseconds). */
  dirtySince = 0;
  serial = 0;
  flight = 0;
  sentAt = 0;
  disposed = false;
  private scheduled: unknown = null;
  private readonly timer: unknown;
  /** The last frame the served preview got, its pixels aside; null when it must get the next one whatever it shows. */
  private lastSent: FrameState | null = null;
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
    this.markDirty();
    this.schedule();
  }

  schedule(): void {
    if (this.disposed || this.client === "" || this.flight !== 0 || !this.dirty || this.scheduled !== null) return;
    const waited = this.timers.now() - this.dirtySince;
    this.scheduled = this.timers.setTimeout(() => {
      this.scheduled = null;
      this.sendFrame();
    }, Math.max(0, SEND_DELAY_MS - waited));
  }

  disconnect(): void {
    this.client = "";
    this.flight = 0;
    this.markDirty(true);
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
    this.markDirty(true);
    this.lastSent = null;
    this.images.forget();
    this.deps.connected(true);
  }

  /** A change to send; `afresh` starts its wait now even when older changes wait already. */
  private markDirty(afresh = false): void {
    if (this.dirty && !afresh) return;
    this.dirty = true;
    this.dirtySince = this.timers.now();
  }

  private sendFrame(): void {
    if (this.disposed || this.client === "" || this.flight !== 0 || !this.dirty) return;
    const fields = this.deps.source();
    if (fields === null) return;
    this.dirty = false;
    const { pixels, ...state } = fields;
    const { members, same } = this.images.carry(pixels, fields.width);
    if (same && this.lastSent !== null && sameFrameState(this.lastSent, state)) return;
    this.lastSent = state;
    this.serial += 1;
    this.flight = this.serial;
    this.sentAt = this.timers.now();
    this.deps.send({ ...state, ...members, type: "frame", client: this.client, id: this.flight });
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
