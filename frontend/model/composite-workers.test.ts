import { describe, expect, it } from "vitest";
import { compositeFrame } from "./composite";
import { bandBounds } from "./composite-bands";
import { CompositeWorkers, WORKER_MIN_BLENDS, compositeWorkerCount, poolCompositor } from "./composite-workers";
import { createProject, newId, type Project } from "./document";
import { PROJECT_CODEC_FAILURE, runProjectCodecJob } from "./project-codec-job";
import { randomPixel, seededRandom } from "./test-random";
import { mockWorkerClass, type MockBehaviour } from "../workers/mock-worker";

function pool(count: number, behaviour: MockBehaviour = "answer") {
  const { MockWorker, log } = mockWorkerClass(runProjectCodecJob, PROJECT_CODEC_FAILURE, () => behaviour);
  return { workers: new CompositeWorkers(() => new MockWorker("codec") as unknown as Worker, count), log };
}

function randomFrame(width: number, height: number, layers: number): Project {
  const random = seededRandom(width * 1000 + height);
  const doc = createProject(width, height);
  const modes = ["normal", "multiply", "screen", "add"] as const;
  doc.layers = Array.from({ length: layers }, (_, i) => ({ id: newId(), name: "", visible: true, locked: false, opacity: 0.3 + i * 0.2, blendMode: modes[i % 4] }));
  doc.frames[0].cels = doc.layers.map(() => Uint32Array.from({ length: width * height }, () => randomPixel(random)));
  return doc;
}

const settled = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("bands", () => {
  it.each([
    ["rows split evenly", 4, 6, 3, [[0, 8], [8, 16], [16, 24]]],
    ["uneven rows give the later bands the extra row", 2, 5, 2, [[0, 4], [4, 10]]],
    ["more bands than rows give one band a row", 3, 2, 5, [[0, 3], [3, 6]]],
  ])("%s", (_name, width, height, count, expected) => {
    expect(bandBounds(width, height, count)).toEqual(expected);
  });
});

describe("composites blended in workers", () => {
  it("equal the page's composite, for every band count", async () => {
    const doc = randomFrame(37, 23, 4);
    for (const count of [1, 3, 7]) {
      const { workers, log } = pool(count);
      expect(await workers.composite(doc, 0)).toEqual(compositeFrame(doc, 0));
      expect(log.created).toHaveLength(count);
    }
  });

  it("are of the document as it was when asked, whatever changes meanwhile", async () => {
    const doc = randomFrame(8, 8, 2);
    const before = compositeFrame(doc, 0);
    const { workers } = pool(2);
    const answer = workers.composite(doc, 0);
    doc.frames[0].cels[1].fill(0xffffffff);
    expect(await answer).toEqual(before);
  });

  it("start every worker once, answer in order, and are ready once every worker has answered", async () => {
    const { workers, log } = pool(3);
    expect(workers.ready).toBe(false);
    workers.warm();
    workers.warm();
    const docs = [randomFrame(5, 6, 1), randomFrame(6, 5, 3)];
    const answers = docs.map((doc) => workers.composite(doc, 0));
    expect(await Promise.all(answers)).toEqual(docs.map((doc) => compositeFrame(doc, 0)));
    expect(workers.ready).toBe(true);
    expect(log.created).toHaveLength(3);
  });

  it.each<MockBehaviour>(["errorEvent", "messageError", "noResult", "cannotStart"])("after a worker's %s refuse that request and every later one", async (behaviour) => {
    const { workers, log } = pool(2, behaviour);
    await expect(workers.composite(randomFrame(4, 4, 1), 0)).rejects.toThrow();
    expect([workers.usable, workers.ready]).toEqual([false, false]);
    await expect(workers.composite(randomFrame(4, 4, 1), 0)).rejects.toThrow();
    expect(log.terminated).toBe(log.created.length);
  });
});

describe("the engine's compositor over the pool", () => {
  // Exactly the smallest frame that goes to the workers: two layers of 1024 x 1024.
  const large = randomFrame(1024, 1024, 2);
  expect(large.width * large.height * 2).toBe(WORKER_MIN_BLENDS);

  it("takes large frames once its workers have started, and never small ones or hidden layers", async () => {
    const { workers, log } = pool(2);
    const compositor = poolCompositor(workers);
    expect(compositor.takes(randomFrame(64, 64, 4), 0)).toBe(false);
    expect(log.created).toHaveLength(0);
    expect(compositor.takes(large, 0)).toBe(false);
    expect(log.created).toHaveLength(2);
    await settled();
    await settled();
    expect(compositor.takes(large, 0)).toBe(true);
    const hidden = { ...large, layers: [large.layers[0], { ...large.layers[1], visible: false }] };
    expect(compositor.takes(hidden, 0)).toBe(false);
  });

  it("takes nothing after its pool failed", async () => {
    const { workers } = pool(2, "errorEvent");
    const compositor = poolCompositor(workers);
    compositor.takes(large, 0);
    await settled();
    await settled();
    expect(compositor.takes(large, 0)).toBe(false);
  });

  it.each([
    [undefined, 1],
    [1, 1],
    [2, 1],
    [4, 3],
    [8, 6],
    [64, 6],
  ])("with %s processor threads uses %s workers", (threads, count) => {
    expect(compositeWorkerCount(threads)).toBe(count);
  });
});
