import { afterEach, describe, expect, it, vi } from "vitest";
import { mockWorkerClass, type MockBehaviour } from "./mock-worker";
import { readWorkerAnswer, runWorkerJob } from "./protocol";

const FAILURE = "jobFailed";

afterEach(() => {
  vi.unstubAllGlobals();
});

function setUp(handler: (request: any) => any, behaviour: MockBehaviour = "answer") {
  const { MockWorker, log } = mockWorkerClass(handler, FAILURE, () => behaviour);
  const create = () => new MockWorker("job.js") as unknown as Worker;
  return { create, log };
}

describe("readWorkerAnswer", () => {
  it.each<[string, unknown, string | null]>([
    ["a result", { result: 5 }, null],
    ["a result that is undefined but present", { result: undefined }, null],
    ["an error text", { error: "Invalid frame" }, "Invalid frame"],
    ["an error beside a result", { result: 1, error: "bad" }, "bad"],
    ["no result", {}, FAILURE],
    ["an empty error", { error: "" }, FAILURE],
    ["an error that is not text", { error: 5 }, FAILURE],
    ["null", null, FAILURE],
    ["a bare value", 7, FAILURE],
  ])("%s", (_what, answer, error) => {
    const outcome = readWorkerAnswer(answer, FAILURE);
    if (error === null) expect(outcome.ok).toBe(true);
    else expect(outcome).toEqual({ ok: false, error: new Error(error) });
  });
});

describe("runWorkerJob", () => {
  it("resolves with the result, transfers what the worker hands over and ends the worker", async () => {
    const { create, log } = setUp((request: { n: number }) => {
      const bytes = new Uint8Array([request.n]);
      return { result: bytes, transfer: [bytes.buffer] };
    });
    await expect(runWorkerJob(create, { n: 7 }, { failureText: FAILURE })).resolves.toEqual(new Uint8Array([7]));
    expect(log.terminated).toBe(1);
  });

  it("hands over the listed buffers with the request", async () => {
    const { create } = setUp((request: { bytes: Uint8Array }) => ({ result: request.bytes.length }));
    const bytes = new Uint8Array(16);
    await expect(runWorkerJob(create, { bytes }, { transfer: [bytes.buffer], failureText: FAILURE })).resolves.toBe(16);
    expect(bytes.length).toBe(0);
  });

  it.each<[string, (request: unknown) => never, string]>([
    ["an exception's message", () => { throw new Error("Invalid layer"); }, "Invalid layer"],
    ["the fallback text for an exception without message", () => { throw new Error(); }, FAILURE],
    ["the fallback text for a thrown value", () => { throw 42; }, FAILURE],
  ])("fails with %s", async (_what, handler, text) => {
    const { create, log } = setUp(handler);
    await expect(runWorkerJob(create, {}, { failureText: FAILURE })).rejects.toEqual(new Error(text));
    expect(log.terminated).toBe(1);
  });

  it.each<MockBehaviour>(["noResult", "emptyError", "errorEvent", "messageError"])(
    "fails with the job's failure text when the worker gives %s",
    async (behaviour) => {
      const { create, log } = setUp(() => ({ result: 1 }), behaviour);
      await expect(runWorkerJob(create, {}, { failureText: FAILURE })).rejects.toEqual(new Error(FAILURE));
      expect(log.terminated).toBe(1);
    },
  );

  it("fails with the job's failure text when the worker cannot start", async () => {
    const create = () => {
      throw new Error("no workers here");
    };
    await expect(runWorkerJob(create, {}, { failureText: FAILURE })).rejects.toEqual(new Error(FAILURE));
  });

  it("fails with the sending exception when the request cannot be copied, and ends the worker", async () => {
    const { create, log } = setUp(() => ({ result: 1 }));
    await expect(runWorkerJob(create, { f: () => 1 }, { failureText: FAILURE })).rejects.toThrow(/could not be cloned/);
    expect(log.terminated).toBe(1);
  });

  it("answers a result that cannot be sent with an error instead of leaving the page waiting", async () => {
    const { create } = setUp(() => ({ result: () => 1 }));
    await expect(runWorkerJob(create, {}, { failureText: FAILURE })).rejects.toThrow(/could not be cloned/);
  });

  it("ends the worker and fails with an abort error when aborted", async () => {
    const { create, log } = setUp(() => new Promise(() => {}));
    const controller = new AbortController();
    const job = runWorkerJob(create, {}, { failureText: FAILURE, signal: controller.signal });
    controller.abort();
    await expect(job).rejects.toMatchObject({ name: "AbortError" });
    expect(log.terminated).toBe(1);
  });
});
