/**
 * The preview page's end of the preview channel: it says hello, pings every
 * second, takes the frames addressed to it, acknowledges each once drawn and
 * forwards the user's play/pause requests. It hears only messages that name
 * its own client id and takes a frame only when every member is valid and
 * every image it names is kept.
 *
 * Connected means the editor answered within the last 3.5 seconds (a pong or
 * a frame). The editor serves one preview at a time: when another preview
 * page took over, this one hears no more pongs and goes disconnected; it keeps
 * its last frame either way.
 */
import { KeptImages } from "./preview-images";
import { PING_INTERVAL_MS, SILENCE_LIMIT_MS, browserTimers, isPreviewFrameMessage, type PreviewFrame, type PreviewMessage, type PreviewTimers } from "./preview-protocol";

export interface PreviewLinkState {
  connected: boolean;
  frame: PreviewFrame | null;
}

export interface PreviewLinkDeps {
  client: string;
  post(message: PreviewMessage): void;
  /** Called after every change of the state. */
  changed(state: PreviewLinkState): void;
  timers?: PreviewTimers;
}

export class PreviewLink {
  state: PreviewLinkState = { connected: false, frame: null };
  private heard = Number.NEGATIVE_INFINITY;
  private readonly images = new KeptImages();
  private pinger: unknown = null;
  private readonly timers: PreviewTimers;

  constructor(private readonly deps: PreviewLinkDeps) {
    this.timers = deps.timers ?? browserTimers;
  }

  get client(): string {
    return this.deps.client;
  }

  start(): void {
    if (this.pinger !== null) return;
    this.deps.post({ type: "hello", client: this.client });
    this.pinger = this.timers.setInterval(() => {
      if (this.timers.now() - this.heard > SILENCE_LIMIT_MS) this.update({ connected: false });
      this.deps.post({ type: "ping", client: this.client });
    }, PING_INTERVAL_MS);
  }

  /** Says goodbye and stops pinging; the caller closes the channel. */
  stop(): void {
    if (this.pinger === null) return;
    this.deps.post({ type: "bye", client: this.client });
    this.timers.clearInterval(this.pinger);
    this.pinger = null;
  }

  receive(message: unknown): void {
    if (typeof message !== "object" || message === null) return;
    const { type, client } = message as { type?: unknown; client?: unknown };
    if (client !== this.client) return;
    if (type === "closed") {
      this.heard = Number.NEGATIVE_INFINITY;
      this.update({ connected: false });
    } else if (type === "pong") {
      this.heard = this.timers.now();
      this.update({ connected: true });
    } else if (isPreviewFrameMessage(message)) {
      const pixels = this.images.take(message);
      if (pixels === null) return;
      const { patch: _patch, keep: _keep, image: _image, ...fields } = message;
      this.heard = this.timers.now();
      this.update({ connected: true, frame: { ...fields, pixels } });
    }
  }

  /** The page drew the frame with this id. */
  acknowledge(id: number): void {
    this.deps.post({ type: "ack", client: this.client, id });
  }

  get canToggle(): boolean {
    return this.state.connected && this.state.frame?.canControl === true;
  }

  /** The user's play/pause request; dropped unless the editor takes requests now. */
  toggle(): void {
    if (this.canToggle) this.deps.post({ type: "toggle", client: this.client });
  }

  private update(change: Partial<PreviewLinkState>): void {
    const next = { ...this.state, ...change };
    if (next.connected === this.state.connected && next.frame === this.state.frame) return;
    this.state = next;
    this.deps.changed(next);
  }
}
