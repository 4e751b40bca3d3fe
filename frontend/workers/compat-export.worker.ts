// Writes the project text of an exchange-project or frame-ZIP export away from the page.
import { COMPAT_EXPORT_FAILED, runCompatExportJob } from "../export/compat-transform";
import { serveWorkerJobs, type WorkerScope } from "./protocol";

serveWorkerJobs(self as unknown as WorkerScope, runCompatExportJob, COMPAT_EXPORT_FAILED);
