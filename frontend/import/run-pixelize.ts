/**
 * The page's client of the "pixelize.worker": one new worker per run, the
 * request copied to it, the result handed back. Where the web view has no
 * workers the page runs the same job itself.
 */
import { runWorkerJob, workersAvailable } from "../workers/protocol";
import { PIXELIZE_FAILURE, type PixelizeOptions, type PixelizeRequest, type PixelizeResult } from "./pixelize";
import { runPixelizeJob } from "./pixelize-job";
import type { Raster } from "./raster";

function createPixelizeWorker(): Worker {
  return new Worker(new URL("../workers/pixelize.worker.ts", import.meta.url), { type: "module" });
}

/**
 * One pixelisation run in a new worker. The request is copied, so the caller
 * keeps its image. Aborting terminates the worker and fails with an abort
 * error; a worker that fails answers "pixelConversionFailed".
 */
export async function runPixelize(image: Raster, options: PixelizeOptions, resize: boolean, signal?: AbortSignal): Promise<PixelizeResult> {
  const request: PixelizeRequest = { image, options, resize };
  if (workersAvailable()) return runWorkerJob<PixelizeResult>(createPixelizeWorker, request, { failureText: PIXELIZE_FAILURE, signal });
  // Without workers the page does the same work itself.
  signal?.throwIfAborted();
  const output = await runPixelizeJob(request);
  signal?.throwIfAborted();
  return output.result;
}
