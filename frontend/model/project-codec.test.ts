import { afterEach, describe, expect, it, vi } from "vitest";
import { createFrame, createLayer, createProject, type Project } from "./document";
import { parseProjectBytes, parseProjectText, serializeProjectBytes, serializeProjectText } from "./project-codec";
import { PROJECT_CODEC_FAILURE, runProjectCodecJob } from "./project-codec-job";
import { serializeProject } from "./project-format";
import { mockWorkerClass, type MockBehaviour } from "../workers/mock-worker";

afterEach(() => {
  vi.unstubAllGlobals();
});

function withWorkers(behaviour: MockBehaviour = "answer") {
  const { MockWorker, log } = mockWorkerClass(runProjectCodecJob, PROJECT_CODEC_FAILURE, () => behaviour);
  vi.stubGlobal("Worker", MockWorker);
  return log;
}

function sized(width: number, height: number, layers: number): Project {
  const doc = createProject(width, height, "big");
  doc.layers = Array.from({ length: layers }, () => createLayer());
  doc.frames = [createFrame(width, height, layers)];
  doc.frames[0].cels.forEach((cel, i) => cel.fill(0x11223300 + i + 1));
  return doc;
}

const SMALL = '{"format":"kadro","version":5,"name":"a","width":2,"height":1,"layers":[{"id":"L","name":"x","visible":true,"locked":false,"opacity":1}],"frames":[{"id":"F","durationMs":100,"cels":[[4278190335,0]]}]}';

/** A valid project text padded with trailing white space to exactly `length` code units. */
function paddedText(length: number): string {
  return SMALL + " ".repeat(length - SMALL.length);
}

function bytesOf(text: string): Uint8Array {
  return new TextEncoder().encode(text);
}

describe("writing", () => {
  it("writes 262,144 cells in a module worker and 196,608 on the page, both exactly as the writer", async () => {
    const log = withWorkers();
    const large = sized(256, 256, 4);
    const small = sized(256, 256, 3);
    expect(await serializeProjectText(large)).toBe(serializeProject(large));
    expect(log.created).toHaveLength(1);
    expect(log.created[0].url).toMatch(/workers\/project-codec\.worker\.ts$/);
    expect(log.created[0].options).toEqual({ type: "module" });
    expect(new TextDecoder().decode(await serializeProjectBytes(large))).toBe(serializeProject(large));
    expect(log.created).toHaveLength(2);
    expect(await serializeProjectText(small)).toBe(serializeProject(small));
    expect(log.created).toHaveLength(2);
    expect(log.terminated).toBe(2);
  });

  it("leaves the page's document usable after a worker write", async () => {
    withWorkers();
    const doc = sized(256, 256, 4);
    await serializeProjectBytes(doc);
    expect(doc.frames[0].cels[0].length).toBe(65536);
  });

  it("moves a handed-over document's pixels to the worker, once each, and writes the same bytes", async () => {
    const log = withWorkers();
    const doc = sized(256, 256, 4);
    const expected = serializeProject(doc);
    // Two cels on one buffer: a transfer list naming it twice would be refused.
    const shared = new Uint32Array(65536 * 2);
    shared.set(doc.frames[0].cels[0]);
    shared.set(doc.frames[0].cels[1], 65536);
    doc.frames[0].cels[0] = shared.subarray(0, 65536);
    doc.frames[0].cels[1] = shared.subarray(65536);
    expect(new TextDecoder().decode(await serializeProjectBytes(doc, { handOver: true }))).toBe(expected);
    expect(log.created).toHaveLength(1);
    expect(doc.frames[0].cels.map((cel) => cel.length)).toEqual([0, 0, 0, 0]);
  });

  it.each<MockBehaviour>(["cannotStart", "errorEvent", "noResult", "emptyError"])(
    "fails with the codec's failure text when the worker gives %s",
    async (behaviour) => {
      withWorkers(behaviour);
      await expect(serializeProjectText(sized(256, 256, 4))).rejects.toEqual(new Error("Project processing failed"));
    },
  );
});

describe("reading", () => {
  it("reads 524,287 bytes on the page and 524,288 in the worker, taking the caller's buffer", async () => {
    const log = withWorkers();
    const below = bytesOf(paddedText(524287));
    expect((await parseProjectBytes(below)).name).toBe("a");
    expect(log.created).toHaveLength(0);
    expect(below.length).toBe(524287);
    const at = bytesOf(paddedText(524288));
    expect((await parseProjectBytes(at)).name).toBe("a");
    expect(log.created).toHaveLength(1);
    expect(at.length).toBe(0);
  });

  it("reads texts from 524,288 code units in the worker", async () => {
    const log = withWorkers();
    await parseProjectText(paddedText(524287));
    expect(log.created).toHaveLength(0);
    const doc = await parseProjectText(paddedText(524288));
    expect(log.created).toHaveLength(1);
    expect(Array.from(doc.frames[0].cels[0])).toEqual([0xff0000ff, 0]);
  });

  it("refuses more than 64 MiB before any decoding or worker start", async () => {
    const log = withWorkers();
    await expect(parseProjectBytes(new Uint8Array(67108865).fill(0xff))).rejects.toEqual(new Error("Project too large"));
    await expect(parseProjectText(" ".repeat(67108865))).rejects.toEqual(new Error("Project too large"));
    expect(log.created).toHaveLength(0);
  });

  it.each([
    ["on the page", 0],
    ["in the worker", 524288],
  ])("decodes strictly %s: invalid UTF-8 fails with the decoder's error, a byte-order mark is dropped", async (_where, length) => {
    withWorkers();
    const valid = bytesOf(paddedText(Math.max(length, SMALL.length)));
    const withMark = new Uint8Array(valid.length + 3);
    withMark.set([0xef, 0xbb, 0xbf]);
    withMark.set(valid, 3);
    expect((await parseProjectBytes(withMark)).name).toBe("a");
    const invalid = bytesOf(paddedText(Math.max(length, SMALL.length)));
    invalid[invalid.length - 1] = 0xc3;
    let decoderError = "";
    try {
      new TextDecoder("utf-8", { fatal: true }).decode(invalid);
    } catch (error) {
      decoderError = (error as Error).message;
    }
    await expect(parseProjectBytes(invalid)).rejects.toThrow(decoderError);
  });

  it("passes a reader failure in the worker on exactly", async () => {
    withWorkers();
    const text = paddedText(524288).replace('"durationMs":100', '"durationMs":1');
    await expect(parseProjectText(text)).rejects.toEqual(new Error("Invalid frame"));
  });

  it("fails with the codec's failure text when the worker cannot start", async () => {
    withWorkers("cannotStart");
    await expect(parseProjectBytes(bytesOf(paddedText(524288)))).rejects.toEqual(new Error("Project processing failed"));
  });

  it("reads shared bytes on the page", async () => {
    const log = withWorkers();
    const shared = new Uint8Array(new SharedArrayBuffer(524288));
    shared.set(bytesOf(paddedText(524288)));
    expect((await parseProjectBytes(shared)).name).toBe("a");
    expect(log.created).toHaveLength(0);
  });
});

describe("without worker support", () => {
  it("runs every function on the page with the same results", async () => {
    expect(typeof Worker).toBe("undefined");
    const doc = sized(256, 256, 4);
    const text = await serializeProjectText(doc);
    expect(text).toBe(serializeProject(doc));
    expect(new TextDecoder().decode(await serializeProjectBytes(doc))).toBe(text);
    expect(serializeProject(await parseProjectText(text))).toBe(text);
    expect(serializeProject(await parseProjectBytes(bytesOf(text)))).toBe(text);
  });
});
