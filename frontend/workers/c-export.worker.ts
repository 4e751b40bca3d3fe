// Writes the C source of a large export away from the page.
import { C_EXPORT_FAILED, runCExportJob } from "../export/c-source";
import { serveWorkerJobs, type WorkerScope } from "./protocol";

serveWorkerJobs(self as unknown as WorkerScope, runCExportJob, C_EXPORT_FAILED);
