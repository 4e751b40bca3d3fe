/**
 * A stand-in for the browser's Worker in node tests: runs a worker handler
 * in-process through the real worker half of the protocol, with structured
 * cloning and transfer as the browser does them.
 */

import { serveWorkerJobs, type WorkerJobOutput, type WorkerScope } from "./protocol";

export type MockBehaviour = "answer" | "noResult" | "emptyError" | "errorEvent" | "messageError" | "cannotStart";

export interface MockWorkerLog {
  created: { url: string; options?: WorkerOptions }[];
  terminated: number;
}

export function mockWorkerClass(
  handler: (request: unknown) => WorkerJobOutput<unknown> | Promise<WorkerJobOutput<unknown>>,
  failureText: string,
  behaviour: () => MockBehaviour = () => "answer",
) {
  const log: MockWorkerLog = { created: [], terminated: 0 };
  class MockWorker {
    onmessage: ((event: MessageEvent) => void) | null = null;
    onerror: ((event: Event) => void) | null = null;
    onmessageerror: ((event: MessageEvent) => void) | null = null;
    private readonly behaviour: MockBehaviour;
    private terminated = false;

    constructor(url: URL | string, options?: WorkerOptions) {
      this.behaviour = behaviour();
      if (this.behaviour === "cannotStart") throw new Error("worker script failed to load");
      log.created.push({ url: String(url), options });
    }

    postMessage(message: unknown, transfer: Transferable[] = []): void {
      const request = structuredClone(message, { transfer });
      const deliver = (answer: unknown, answerTransfer: Transferable[]) => {
        if (this.terminated) return;
        const data = structuredClone(answer, { transfer: answerTransfer });
        this.onmessage?.({ data } as MessageEvent);
      };
      setTimeout(() => {
        if (this.behaviour === "errorEvent") return this.onerror?.(new Event("error"));
        if (this.behaviour === "messageError") return this.onmessageerror?.({} as MessageEvent);
        if (this.behaviour === "noResult") return deliver({}, []);
        if (this.behaviour === "emptyError") return deliver({ error: "" }, []);
        const scope: WorkerScope = { onmessage: null, postMessage: deliver };
        serveWorkerJobs(scope, handler, failureText);
        scope.onmessage!({ data: request } as MessageEvent);
      }, 0);
    }

    terminate(): void {
      this.terminated = true;
      log.terminated++;
    }
  }
  return { MockWorker, log };
}
