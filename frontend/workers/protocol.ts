/**
 * The message convention of the page's background workers, both halves.
 *
 * One new worker per job, sent exactly one request (a plain record; inputs
 * are copied unless listed for transfer). The worker answers exactly once:
 * `{ result }` with large binary parts transferred, or `{ error }` holding the
 * exception's message. The page ends the worker as soon as it answers or
 * fails. An answer that carries neither a `result` nor a non-empty `error`
 * is a failure of the job, never a success with an undefined result.
 *
 * The exception are the composite workers (`model/composite-workers`): a few
 * project-codec workers kept for the page's life, each answering one band
 * request after another through the same worker half.
 */

/** A request record; `operation` names the job where one worker does several kinds. */
export type WorkerRequest = object;

export type WorkerAnswer<T> = { result: T } | { error: string };

/** What a worker's handler returns: the result and the buffers to hand over with it. */
export interface WorkerJobOutput<T> {
  result: T;
  transfer?: Transferable[];
}

export interface WorkerJobOptions {
  /** Buffers handed over to the worker with the request; unusable afterwards. */
  transfer?: Transferable[];
  /** The job's failure text when the worker cannot start, crashes or answers nothing usable. */
  failureText: string;
  /** Terminates the worker and fails the job with an abort error. */
  signal?: AbortSignal;
}

/** True when the web view can run background workers. */
export function workersAvailable(): boolean {
  return typeof Worker !== "undefined";
}

function hasOwn(record: object, key: string): boolean {
  return Object.prototype.hasOwnProperty.call(record, key);
}

function abortError(signal: AbortSignal): unknown {
  return signal.reason ?? new DOMException("The operation was aborted.", "AbortError");
}

/** The answer's outcome: its result, or the error to raise. */
export function readWorkerAnswer<T>(answer: unknown, failureText: string): { ok: true; result: T } | { ok: false; error: Error } {
  if (typeof answer === "object" && answer !== null) {
    const error = (answer as { error?: unknown }).error;
    if (typeof error === "string" && error !== "") return { ok: false, error: new Error(error) };
    if (!hasOwn(answer, "error") && hasOwn(answer, "result")) return { ok: true, result: (answer as { result: T }).result };
  }
  return { ok: false, error: new Error(failureText) };
}

/**
 * Runs one job in a new worker made by `createWorker` and resolves with its
 * `result`. The worker is terminated once the job settles.
 */
export function runWorkerJob<T>(createWorker: () => Worker, request: WorkerRequest, options: WorkerJobOptions): Promise<T> {
  const { transfer = [], failureText, signal } = options;
  return new Promise<T>((resolve, reject) => {
    if (signal?.aborted) {
      reject(abortError(signal));
      return;
    }
    let worker: Worker;
    try {
      worker = createWorker();
    } catch {
      reject(new Error(failureText));
      return;
    }
    let settled = false;
    const onAbort = () => finish(() => reject(abortError(signal!)));
    function finish(settle: () => void): void {
      if (settled) return;
      settled = true;
      worker.terminate();
      signal?.removeEventListener("abort", onAbort);
      settle();
    }
    worker.onmessage = (event: MessageEvent) => {
      const outcome = readWorkerAnswer<T>(event.data, failureText);
      finish(() => (outcome.ok ? resolve(outcome.result) : reject(outcome.error)));
    };
    worker.onerror = (event: Event) => {
      event.preventDefault?.();
      finish(() => reject(new Error(failureText)));
    };
    worker.onmessageerror = () => finish(() => reject(new Error(failureText)));
    signal?.addEventListener("abort", onAbort, { once: true });
    try {
      worker.postMessage(request, transfer);
    } catch (error) {
      finish(() => reject(error));
    }
  });
}

/** The scope a worker script runs in, as far as the convention needs it. */
export interface WorkerScope {
  onmessage: ((event: MessageEvent) => unknown) | null;
  postMessage(message: unknown, transfer: Transferable[]): void;
}

function errorMessage(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === "string") return error;
  if (typeof error === "object" && error !== null && typeof (error as { message?: unknown }).message === "string") {
    return (error as { message: string }).message;
  }
  return "";
}

/**
 * The worker's half: answers each request with `handler`'s result, or with
 * the exception's message (`failureText` when it carries none).
 */
export function serveWorkerJobs<T>(
  scope: WorkerScope,
  handler: (request: unknown) => WorkerJobOutput<T> | Promise<WorkerJobOutput<T>>,
  failureText: string,
): void {
  scope.onmessage = async (event: MessageEvent) => {
    let answer: WorkerAnswer<T>;
    let transfer: Transferable[] = [];
    try {
      const output = await handler(event.data);
      answer = { result: output.result };
      transfer = output.transfer ?? [];
    } catch (error) {
      answer = { error: errorMessage(error) || failureText };
    }
    try {
      scope.postMessage(answer, transfer);
    } catch (error) {
      // A result that cannot be sent must still be answered, or the page would wait forever.
      scope.postMessage({ error: errorMessage(error) || failureText }, []);
    }
  };
}
