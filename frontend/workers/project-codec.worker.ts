// Writes and reads large project texts away from the page.
import { PROJECT_CODEC_FAILURE, runProjectCodecJob } from "../model/project-codec-job";
import { serveWorkerJobs, type WorkerScope } from "./protocol";

serveWorkerJobs(self as unknown as WorkerScope, runProjectCodecJob, PROJECT_CODEC_FAILURE);
