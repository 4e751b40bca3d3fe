// Reduces a reference image to a palette away from the page.
import { runPixelizeJob } from "../import/pixelize-job";
import { PIXELIZE_FAILURE } from "../import/pixelize";
import { serveWorkerJobs, type WorkerScope } from "./protocol";

serveWorkerJobs(self as unknown as WorkerScope, runPixelizeJob, PIXELIZE_FAILURE);
