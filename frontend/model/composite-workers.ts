/**
 * Large composites blended in parallel: a few long-lived project-codec
 * workers take bands of rows of a frame (see `composite-bands`), and the
 * page joins their bands. The page's thread only copies the rows out and
 * the bands back in, a few milliseconds for the largest frame, where blending
 * it alone would hold the page for tens of milliseconds.
 *
 * Workers start when first wanted and stay for the page's life, each
 * answering its requests in the order they came. A worker that fails leaves
 * the whole pool unusable: its requests and every later one are refused, and
 * the caller composites on the page instead.
 */

import { blendedCels } from "./composite";
import { bandBounds, cutBand, type CompositeBandRequest, type CutBand } from "./composite-bands";
import type { Project } from "./document";
import type { BackgroundCompositor } from "./engine";
import { readWorkerAnswer, workersAvailable } from "../workers/protocol";

const FAILURE = "Compositing in the background failed";

interface Waiting {
  resolve(band: Uint32Array): void;
  reject(error: Error): void;
}

/** One worker and the requests it has not answered yet, oldest first. */
class Lane {
  private readonly waiting: Waiting[] = [];

  constructor(
    private readonly worker: Worker,
    private readonly failed: (error: Error) => void,
  ) {
    worker.onmessage = (event: MessageEvent) => {
      const outcome = readWorkerAnswer<Uint32Array>(event.data, FAILURE);
      const next = this.waiting.shift();
      if (!outcome.ok || !(outcome.result instanceof Uint32Array)) {
        const error = outcome.ok ? new Error(FAILURE) : outcome.error;
        next?.reject(error);
        this.failed(error);
        return;
      }
      next?.resolve(outcome.result);
    };
    worker.onerror = (event: Event) => {
      event.preventDefault?.();
      this.failed(new Error(FAILURE));
    };
    worker.onmessageerror = () => this.failed(new Error(FAILURE));
  }

  run(band: CutBand): Promise<Uint32Array> {
    return new Promise((resolve, reject) => {
      this.waiting.push({ resolve, reject });
      try {
        this.worker.postMessage(band.request, band.transfer);
      } catch {
        this.failed(new Error(FAILURE));
      }
    });
  }

  /** Ends the worker and refuses what it still owed. */
  stop(error: Error): void {
    this.worker.terminate();
    for (const waiting of this.waiting.splice(0)) waiting.reject(error);
  }
}

/** Bands of each composite per worker: more, smaller bands even out workers the system runs late, and each costs a message. */
const BANDS_PER_WORKER = 3;

/** A request that blends nothing: its answer says the worker has started. */
const STARTED: CutBand = { request: { operation: "compositeBand", size: 0, cels: [] } satisfies CompositeBandRequest, transfer: [] };

export class CompositeWorkers {
  private lanes: Lane[] | null = null;
  private broken = false;
  private started = false;

  /** `count` workers made by `createWorker`, started on the first request. */
  constructor(
    private readonly createWorker: () => Worker,
    readonly count: number,
  ) {}

  /** False once a worker has failed or could not start. */
  get usable(): boolean {
    return !this.broken;
  }

  /** Every worker has started and answered; until then a request waits for the slowest start. */
  get ready(): boolean {
    return this.started && !this.broken;
  }

  /** Starts the workers if they are not running yet. */
  warm(): void {
    try {
      this.start();
    } catch {
      this.fail(new Error(FAILURE));
    }
  }

  /**
   * The composite of the frame as the document is at this call: later
   * changes to the document do not reach it. Rejects when a worker fails.
   */
  composite(doc: Project, frameIndex: number): Promise<Uint32Array> {
    try {
      const lanes = this.start();
      const frame = new Uint32Array(doc.width * doc.height);
      const cels = blendedCels(doc, frameIndex);
      const bounds = bandBounds(doc.width, doc.height, lanes.length * BANDS_PER_WORKER);
      return new Promise((resolve, reject) => {
        const waiting: { band: CutBand; from: number }[] = [];
        let open = bounds.length;
        const run = (lane: Lane, band: CutBand, from: number) =>
          lane.run(band).then((pixels) => {
            frame.set(pixels, from);
            if (--open === 0) resolve(frame);
            const next = waiting.shift();
            if (next) run(lane, next.band, next.from);
          }, reject);
        // Each band goes out as soon as its rows are copied, two to each worker at once so that
        // none waits for the page between two; the rest go to whichever worker answers first, so
        // one that the system runs late takes fewer. All are copied now: the document may change
        // once this returns.
        bounds.forEach(([from, to], index) => {
          const band = cutBand(cels, from, to);
          if (index < 2 * lanes.length) run(lanes[index % lanes.length], band, from);
          else waiting.push({ band, from });
        });
      });
    } catch {
      this.fail(new Error(FAILURE));
      return Promise.reject(new Error(FAILURE));
    }
  }

  /** Ends every worker; requests still open are refused. */
  dispose(): void {
    this.fail(new Error(FAILURE));
  }

  private start(): Lane[] {
    if (this.broken) throw new Error(FAILURE);
    if (this.lanes === null) {
      const fail = (error: Error) => this.fail(error);
      const lanes: Lane[] = (this.lanes = []);
      for (let i = 0; i < this.count; i++) lanes.push(new Lane(this.createWorker(), fail));
      Promise.all(lanes.map((lane) => lane.run(STARTED))).then(
        () => {
          if (this.lanes === lanes) this.started = true;
        },
        () => undefined,
      );
    }
    return this.lanes;
  }

  private fail(error: Error): void {
    this.broken = true;
    const lanes = this.lanes ?? [];
    this.lanes = null;
    for (const lane of lanes) lane.stop(error);
  }
}

/**
 * Blended pixels (width x height x blended cels) from which a composite goes
 * to the workers: below it, copying the rows out and the bands back in costs
 * about as much as the blending it saves.
 */
export const WORKER_MIN_BLENDS = 1 << 21;

/**
 * The engine's background compositor over a pool: it takes large composites
 * once the pool has started (the first one asked for starts it, and is made
 * on the page meanwhile) and nothing after the pool failed.
 */
export function poolCompositor(pool: CompositeWorkers): BackgroundCompositor {
  return {
    takes(document, frameIndex) {
      if (!pool.usable) return false;
      const blends = document.width * document.height * blendedCels(document, frameIndex).length;
      if (blends < WORKER_MIN_BLENDS) return false;
      pool.warm();
      return pool.ready;
    },
    composite: (document, frameIndex) => pool.composite(document, frameIndex),
    warm: () => pool.warm(),
  };
}

/**
 * Workers for the pool: one for each of the processor's threads but the
 * page's, which only waits meanwhile; beyond six, the copying on the page
 * costs more than another band saves.
 */
export function compositeWorkerCount(threads: number | undefined): number {
  return Math.max(1, Math.min(6, (threads ?? 2) - 1));
}

/** The pool for this page, or null when it cannot run workers. */
export function pageCompositor(createWorker: () => Worker): BackgroundCompositor | null {
  if (!workersAvailable()) return null;
  return poolCompositor(new CompositeWorkers(createWorker, compositeWorkerCount(globalThis.navigator?.hardwareConcurrency)));
}
