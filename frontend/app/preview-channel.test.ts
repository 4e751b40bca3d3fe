/**
 * The preview channel end to end: the editor's `PreviewHost` and one or two
 * preview pages' `PreviewLink`s on one in-memory broadcast channel, with a
 * clock the tests move by hand. Messages are cloned as a broadcast channel
 * clones them and delivered to every other end, in order.
 */
import { afterEach, describe, expect, it, vi } from "vitest";
import { DEFAULT_APPEARANCE } from "../styles/appearance";
import { PreviewLink } from "../preview/preview-link";
import { PreviewHost } from "./preview-host";
import { browserTimers, isPreviewFrameMessage, isPreviewSessionId, previewSessionId, PREVIEW_SESSION_KEY, type PreviewFrameFields, type PreviewFrameMessage, type PreviewMessage, type PreviewTimers } from "../preview/preview-protocol";

class ManualClock implements PreviewTimers {
  time = 1_000_000;
  private nextId = 1;
  private readonly pending = new Map<number, { at: number; run: () => void; every: number | null }>();

  now = () => this.time;
  setTimeout = (run: () => void, ms: number) => this.add(run, ms, null);
  setInterval = (run: () => void, ms: number) => this.add(run, ms, ms);
  clearTimeout = (handle: unknown) => void this.pending.delete(handle as number);
  clearInterval = (handle: unknown) => void this.pending.delete(handle as number);

  private add(run: () => void, ms: number, every: number | null): number {
    const id = this.nextId++;
    this.pending.set(id, { at: this.time + ms, run, every });
    return id;
  }

  /** Moves the clock, running what falls due in time order, with `between` after each run (message delivery). */
  advance(ms: number, between: () => void = () => {}): void {
    const end = this.time + ms;
    for (;;) {
      let due: [number, { at: number; run: () => void; every: number | null }] | null = null;
      for (const entry of this.pending) if (entry[1].at <= end && (!due || entry[1].at < due[1].at)) due = entry;
      if (!due) break;
      const [id, timer] = due;
      this.time = timer.at;
      if (timer.every === null) this.pending.delete(id);
      else timer.at += timer.every;
      timer.run();
      between();
    }
    this.time = end;
  }
}

/** A broadcast channel in memory: posts are cloned and queued for every other end. */
class Bus {
  private readonly ends: { name: string; receive(message: unknown): void }[] = [];
  private readonly queue: { from: string; message: unknown }[] = [];
  readonly log: { from: string; message: PreviewMessage }[] = [];
  /** Ends whose posts are lost, as if their page hung. */
  readonly muted = new Set<string>();

  join(name: string, receive: (message: unknown) => void) {
    this.ends.push({ name, receive });
    return (message: PreviewMessage) => {
      if (this.muted.has(name)) return;
      const copy = structuredClone(message);
      this.log.push({ from: name, message: copy });
      this.queue.push({ from: name, message: copy });
    };
  }

  /** A post from outside any end (another page on the channel). */
  inject(message: unknown) {
    this.queue.push({ from: "stranger", message });
  }

  deliver = () => {
    while (this.queue.length > 0) {
      const { from, message } = this.queue.shift()!;
      for (const end of this.ends) if (end.name !== from) end.receive(structuredClone(message));
    }
  };

  types(from: string) {
    return this.log.filter((entry) => entry.from === from).map((entry) => entry.message.type);
  }
}

function frameFields(overrides: Partial<PreviewFrameFields> = {}): PreviewFrameFields {
  return {
    width: 2,
    height: 1,
    pixels: new Uint32Array([0xff0000ff, 0x00ff00ff]),
    name: "walk",
    tag: "",
    frameCount: 4,
    frameIndex: 0,
    durationMs: 100,
    playing: false,
    canControl: true,
    language: "en",
    appearance: { ...DEFAULT_APPEARANCE },
    ...overrides,
  };
}

function setUp() {
  const clock = new ManualClock();
  const bus = new Bus();
  let shown = frameFields();
  const editor = {
    toggles: 0,
    connected: [] as boolean[],
    set shown(fields: PreviewFrameFields) {
      shown = fields;
    },
    host: null as unknown as PreviewHost,
  };
  const sendFromEditor = bus.join("editor", (message) => editor.host.receive(message));
  editor.host = new PreviewHost({
    send: sendFromEditor,
    source: () => shown,
    toggle: () => editor.toggles++,
    connected: (flag) => editor.connected.push(flag),
    timers: clock,
  });

  const previews = new Map<string, { link: PreviewLink; frames: number[]; autoAck: boolean }>();
  const openPreview = (client: string, autoAck = true) => {
    const page = { link: null as unknown as PreviewLink, frames: [] as number[], autoAck };
    const post = bus.join(client, (message) => page.link.receive(message));
    page.link = new PreviewLink({
      client,
      post,
      timers: clock,
      changed: (state) => {
        if (!state.frame || page.frames.at(-1) === state.frame.id) return;
        page.frames.push(state.frame.id);
        if (page.autoAck) page.link.acknowledge(state.frame.id);
      },
    });
    previews.set(client, page);
    page.link.start();
    bus.deliver();
    return page;
  };
  const run = (ms: number) => {
    bus.deliver();
    clock.advance(ms, bus.deliver);
    bus.deliver();
  };
  return { clock, bus, editor, openPreview, run };
}

afterEach(() => {
  vi.useRealTimers();
});

describe("preview channel", () => {
  it("hello, pong, frame, ack: the preview shows the editor's frame and keeps it up to date", () => {
    const { bus, editor, openPreview, run } = setUp();
    const page = openPreview("preview-a");
    run(20);
    expect(bus.types("preview-a")).toEqual(["hello", "ack"]);
    expect(bus.types("editor")).toEqual(["pong", "frame"]);
    expect(editor.connected).toEqual([true]);
    expect(page.link.state.connected).toBe(true);
    const frame = page.link.state.frame!;
    expect(frame).toMatchObject({ type: "frame", client: "preview-a", id: 1, name: "walk", width: 2, height: 1 });
    expect([...frame.pixels]).toEqual([0xff0000ff, 0x00ff00ff]);

    editor.shown = frameFields({ frameIndex: 1, playing: true });
    editor.host.notify();
    run(20);
    expect(page.link.state.frame).toMatchObject({ id: 2, frameIndex: 1, playing: true });

    // Pings every second are answered; the preview stays connected as long as pongs come.
    run(10_000);
    expect(bus.types("preview-a").filter((type) => type === "ping")).toHaveLength(10);
    expect(bus.types("editor").filter((type) => type === "pong")).toHaveLength(11);
    expect(page.link.state.connected).toBe(true);
    expect(editor.host.client).toBe("preview-a");
  });

  it("merges changes within 16 ms and while a frame is in flight, and sends nothing that shows no change", () => {
    const { bus, editor, openPreview, run } = setUp();
    const page = openPreview("preview-a", false);
    run(20);
    expect(page.frames).toEqual([1]);
    // Unacknowledged: the changes wait, however many.
    for (let i = 1; i <= 5; i++) {
      editor.shown = frameFields({ frameIndex: i % 4 });
      editor.host.notify();
      run(5);
    }
    expect(page.frames).toEqual([1]);
    page.link.acknowledge(1);
    run(20);
    expect(page.frames).toEqual([1, 2]);
    expect(page.link.state.frame?.frameIndex).toBe(1);
    page.link.acknowledge(2);
    run(20);

    // Re-renders that change nothing the preview shows send nothing.
    const sent = bus.types("editor").filter((type) => type === "frame").length;
    editor.shown = frameFields({ frameIndex: 1 });
    editor.host.notify();
    editor.host.notify();
    run(50);
    expect(bus.types("editor").filter((type) => type === "frame")).toHaveLength(sent);

    // A change of the pixels in place (a stroke on a live composite) is seen.
    const live = frameFields({ frameIndex: 1 });
    editor.shown = live;
    live.pixels[0] = 0x0000ffff;
    editor.host.notify();
    run(20);
    expect(page.frames).toEqual([1, 2, 3]);
    expect(page.link.state.frame?.pixels[0]).toBe(0x0000ffff);
    page.link.acknowledge(3);
    live.pixels[1] = 0x123456ff;
    editor.host.notify();
    run(20);
    expect(page.frames).toEqual([1, 2, 3, 4]);
  });

  it("a change made while a frame is in flight goes out at the ack once it has waited 16 ms, else when it has", () => {
    const { editor, openPreview, run, clock } = setUp();
    const page = openPreview("preview-a", false);
    run(20);
    expect(page.frames).toEqual([1]);
    editor.shown = frameFields({ frameIndex: 1 });
    editor.host.notify();
    run(30);
    page.link.acknowledge(1);
    run(0);
    expect(page.frames).toEqual([1, 2]);

    run(10);
    editor.shown = frameFields({ frameIndex: 2 });
    editor.host.notify();
    clock.advance(5);
    // A later change does not move the wait of the first one not sent.
    editor.shown = frameFields({ frameIndex: 3 });
    editor.host.notify();
    page.link.acknowledge(2);
    run(10);
    expect(page.frames).toEqual([1, 2]);
    run(1);
    expect(page.frames).toEqual([1, 2, 3]);
    expect(page.link.state.frame?.frameIndex).toBe(3);
  });

  it("a played animation's pixels travel once; then each frame goes by the key of the image the preview keeps", () => {
    const { bus, editor, openPreview, run } = setUp();
    const page = openPreview("preview-a");
    const images = [0, 1, 2].map((i) => new Uint32Array([0xaa0000ff + i, 0x00bb00ff - i]));
    for (let round = 0; round < 3; round++) {
      for (let i = 0; i < 3; i++) {
        editor.shown = frameFields({ frameIndex: i, pixels: images[i], playing: true });
        editor.host.notify();
        run(20);
        expect([...page.link.state.frame!.pixels], `round ${round}, frame ${i}`).toEqual([...images[i]]);
      }
    }
    const frames = bus.log.filter((entry) => entry.message.type === "frame").map((entry) => entry.message as PreviewFrameMessage);
    // The three images differ everywhere, so each goes whole the first time; then by key only.
    expect(frames.map((frame) => frame.pixels !== undefined)).toEqual([true, true, true, false, false, false, false, false, false]);
    expect(frames.slice(3).every((frame) => frame.patch === undefined && frame.keep?.length === 3)).toBe(true);
    expect(frames.map((frame) => frame.image)).toEqual([1, 2, 3, 1, 2, 3, 1, 2, 3]);
  });

  it("a stroke sends the rectangle that changed; the preview puts it into a copy of the image it keeps, which it then drops", () => {
    const { bus, editor, openPreview, run } = setUp();
    const page = openPreview("preview-a");
    const before = Uint32Array.from({ length: 12 }, (_, i) => 0x100000ff + i);
    editor.shown = frameFields({ width: 4, height: 3, pixels: before });
    editor.host.notify();
    run(20);
    const after = before.slice();
    after[5] = 0xabcdefff;
    after[10] = 0x123456ff;
    editor.shown = frameFields({ width: 4, height: 3, pixels: after });
    editor.host.notify();
    run(20);
    const sent = bus.log.filter((entry) => entry.message.type === "frame").at(-1)!.message as PreviewFrameMessage;
    expect(sent.pixels).toBeUndefined();
    expect(sent.patch).toMatchObject({ base: 1, x: 1, y: 1, width: 2, height: 2 });
    expect([...sent.patch!.pixels]).toEqual([0xabcdefff, after[6], after[9], 0x123456ff]);
    expect(sent.keep).toEqual([2]);
    expect([...page.link.state.frame!.pixels]).toEqual([...after]);
  });

  it("a frame naming an image the preview no longer keeps is ignored, and sent whole once its ack is overdue", () => {
    const { bus, editor, openPreview, run } = setUp();
    const page = openPreview("preview-a");
    const [a, b] = [new Uint32Array([1, 2]), new Uint32Array([3, 4])];
    for (const pixels of [a, b]) {
      editor.shown = frameFields({ pixels, frameIndex: pixels === a ? 0 : 1 });
      editor.host.notify();
      run(20);
    }
    // Another page on the channel makes the preview drop what it keeps.
    bus.inject({ ...frameFields(), type: "frame", client: "preview-a", id: 50, keep: [] });
    run(0);
    editor.shown = frameFields({ pixels: a, frameIndex: 0 });
    editor.host.notify();
    run(20);
    expect(page.link.state.frame!.id).toBe(50);
    run(3_000);
    const last = bus.log.filter((entry) => entry.message.type === "frame").at(-1)!.message as PreviewFrameMessage;
    expect(last.pixels).toBeDefined();
    expect(page.link.state.frame).toMatchObject({ id: last.id, frameIndex: 0 });
    expect([...page.link.state.frame!.pixels]).toEqual([1, 2]);
  });

  it("a hello takes over; the old preview's pings, acks, toggles and byes are ignored and it goes disconnected", () => {
    const { bus, editor, openPreview, run } = setUp();
    const first = openPreview("preview-a");
    run(2_000);
    const second = openPreview("preview-b");
    run(20);
    expect(editor.host.client).toBe("preview-b");
    expect(second.link.state.frame?.client).toBe("preview-b");

    // Over many seconds of pings from both, the newer one stays served: the two never take turns.
    for (let second_ = 0; second_ < 10; second_++) {
      run(1_000);
      expect(editor.host.client).toBe("preview-b");
    }
    expect(first.link.state.connected).toBe(false);
    expect(first.link.state.frame).not.toBeNull();
    expect(second.link.state.connected).toBe(true);
    const pongsToA = bus.log.filter((entry) => entry.from === "editor" && entry.message.type === "pong" && entry.message.client === "preview-a");
    expect(pongsToA).toHaveLength(3); // its hello and its two pings before the takeover

    // Messages from the old preview change nothing.
    const frames = bus.types("editor").filter((type) => type === "frame").length;
    bus.inject({ type: "toggle", client: "preview-a" });
    bus.inject({ type: "bye", client: "preview-a" });
    bus.inject({ type: "ack", client: "preview-a", id: 1 });
    run(20);
    expect(editor.toggles).toBe(0);
    expect(editor.host.client).toBe("preview-b");
    expect(bus.types("editor").filter((type) => type === "frame")).toHaveLength(frames);

    // Once the served preview leaves, the other one is adopted at its next ping and gets a frame.
    second.link.stop();
    run(1_000);
    expect(editor.host.client).toBe("preview-a");
    expect(first.link.state.connected).toBe(true);
    expect(first.link.state.frame?.client).toBe("preview-a");
  });

  it("toggles only while the editor takes requests", () => {
    const { editor, openPreview, run } = setUp();
    const page = openPreview("preview-a");
    page.link.toggle();
    run(0);
    expect(editor.toggles).toBe(0); // no frame yet
    run(20);
    page.link.toggle();
    run(0);
    expect(editor.toggles).toBe(1);
    editor.shown = frameFields({ canControl: false });
    editor.host.notify();
    run(20);
    page.link.toggle();
    run(0);
    expect(editor.toggles).toBe(1);
  });

  it("times out: a silent preview is dropped after 3.5 s, an unacknowledged frame is sent again after 2 s", () => {
    const { bus, editor, openPreview, run, clock } = setUp();
    const page = openPreview("preview-a", false);
    run(20);
    expect(page.frames).toEqual([1]);
    // A stale ack does not release the frame in flight.
    page.link.acknowledge(7);
    run(1_900);
    expect(page.frames).toEqual([1]);
    run(1_100);
    expect(page.frames).toEqual([1, 2]);
    expect(page.link.state.frame?.frameIndex).toBe(0); // the same picture, under a new id

    // The page hangs: no more pings. The editor lets it go after 3.5 s of silence and says so once.
    bus.muted.add("preview-a");
    const before = editor.connected.length;
    clock.advance(3_000, bus.deliver);
    expect(editor.host.client).toBe("preview-a");
    clock.advance(1_500, bus.deliver);
    expect(editor.host.client).toBe("");
    expect(editor.connected.slice(before)).toEqual([false]);
  });

  it("the preview shows disconnected when the editor falls silent or closes, and keeps its last frame", () => {
    const { bus, editor, openPreview, clock, run } = setUp();
    const page = openPreview("preview-a");
    run(20);
    // The editor hangs: nothing reaches the page any more.
    const receive = page.link.receive.bind(page.link);
    page.link.receive = () => {};
    clock.advance(3_000, bus.deliver);
    expect(page.link.state.connected).toBe(true);
    clock.advance(1_000, bus.deliver);
    expect(page.link.state.connected).toBe(false);
    page.link.receive = receive;
    run(1_000);
    expect(page.link.state.connected).toBe(true);

    editor.host.dispose();
    run(0);
    expect(bus.log.at(-1)?.message).toEqual({ type: "closed", client: "preview-a" });
    expect(page.link.state.connected).toBe(false);
    expect(page.link.state.frame?.name).toBe("walk");
    // A disposed end answers nothing.
    run(2_000);
    expect(bus.types("editor").at(-1)).toBe("closed");
  });

  it("ignores malformed messages on both ends", () => {
    const { bus, editor, openPreview, run } = setUp();
    const page = openPreview("preview-a");
    run(20);
    const before = { client: editor.host.client, log: bus.log.length, frame: page.link.state.frame };
    for (const junk of [null, 7, "hello", [], { type: "hello" }, { type: "hello", client: "" }, { type: "hello", client: 5 }, { type: "hello", client: "x".repeat(81) }, { type: "ping", client: "intruder" }, { type: "ack", client: "preview-a" }, { type: "toggle", client: "intruder" }, { type: "nonsense", client: "preview-a" }]) {
      bus.inject(junk);
    }
    run(0);
    expect(editor.host.client).toBe(before.client);
    expect(editor.toggles).toBe(0);
    expect(bus.log.length).toBe(before.log);

    const valid = { ...frameFields(), type: "frame", client: "preview-a", id: 99 };
    const broken: [string, Record<string, unknown>][] = [
      ["width 1,025", { width: 1025, pixels: new Uint32Array(1025) }],
      ["129 frames", { frameCount: 129 }],
      ["a 41-character tag", { tag: "t".repeat(41) }],
      ["an unknown accent", { appearance: { ...DEFAULT_APPEARANCE, accent: "pink" } }],
      ["too few pixels", { pixels: new Uint32Array(1) }],
      ["pixels as a plain list", { pixels: [0, 0] }],
      ["id 0", { id: 0 }],
      ["a frame index past the end", { frameIndex: 4 }],
      ["a duration of 5 ms", { durationMs: 5 }],
      ["another language", { language: "fr" }],
      ["a 257-character name", { name: "n".repeat(257) }],
      ["a text for playing", { playing: "yes" }],
      ["neither pixels nor a kept image", { pixels: undefined }],
      ["both pixels and a patch", { image: 3, patch: { base: 1, x: 0, y: 0, width: 1, height: 1, pixels: new Uint32Array(1) } }],
      ["a patch past the right edge", { pixels: undefined, image: 3, patch: { base: 1, x: 1, y: 0, width: 2, height: 1, pixels: new Uint32Array(2) } }],
      ["a patch with too few pixels", { pixels: undefined, image: 3, patch: { base: 1, x: 0, y: 0, width: 2, height: 1, pixels: new Uint32Array(1) } }],
      ["a patch of image 0", { pixels: undefined, image: 3, patch: { base: 0, x: 0, y: 0, width: 1, height: 1, pixels: new Uint32Array(1) } }],
      ["image 0", { image: 0 }],
      ["keys to keep as text", { image: 1, keep: "1" }],
      ["a key of 1.5 to keep", { image: 1, keep: [1.5] }],
      ["more keys to keep than images may be kept", { image: 1, keep: Array.from({ length: 257 }, (_, i) => i + 1) }],
      ["another client", { client: "preview-b" }],
    ];
    for (const [what, change] of broken) {
      expect(isPreviewFrameMessage({ ...valid, ...change }), what).toBe(what === "another client");
      bus.inject({ ...valid, ...change });
      run(0);
      expect(page.link.state.frame, what).toBe(before.frame);
    }
    expect(isPreviewFrameMessage(valid)).toBe(true);
    bus.inject(valid);
    run(0);
    expect(page.link.state.frame?.id).toBe(99);
  });
});

describe("preview session id", () => {
  it("is 36 characters of lower-case hexadecimal digits and hyphens", () => {
    expect(isPreviewSessionId("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d")).toBe(true);
    expect(isPreviewSessionId("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D")).toBe(false);
    expect(isPreviewSessionId("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4")).toBe(false);
    expect(isPreviewSessionId(null)).toBe(false);
  });

  it("is kept in session storage, replaced when invalid, and fresh each time storage refuses", () => {
    const values = new Map<string, string>();
    const store = { getItem: (key: string) => values.get(key) ?? null, setItem: (key: string, value: string) => void values.set(key, value) };
    let n = 0;
    const random = () => `aaaaaaa${n++}-0000-4000-8000-000000000000`;
    const first = previewSessionId(() => store, random);
    expect(values.get(PREVIEW_SESSION_KEY)).toBe(first);
    expect(previewSessionId(() => store, random)).toBe(first);
    values.set(PREVIEW_SESSION_KEY, first.toUpperCase());
    const replaced = previewSessionId(() => store, random);
    expect(replaced).not.toBe(first);
    expect(values.get(PREVIEW_SESSION_KEY)).toBe(replaced);
    const refusing = () => {
      throw new Error("SecurityError");
    };
    expect(previewSessionId(refusing, random)).not.toBe(previewSessionId(refusing, random));
  });
});

describe("browser timers", () => {
  it("read a monotonic clock: setting the wall clock forward by an hour moves them by nothing like it", () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    const before = browserTimers.now();
    vi.setSystemTime(Date.now() + 3_600_000);
    expect(browserTimers.now() - before).toBeLessThan(60_000);
  });
});
