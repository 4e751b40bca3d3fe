// Finds the sprites of one sheet away from the page.
import { SPRITE_DETECT_FAILURE, detectSprites, type SpriteDetectRequest } from "../import/sprite-detect";
import { serveWorkerJobs, type WorkerScope } from "./protocol";

serveWorkerJobs(
  self as unknown as WorkerScope,
  (request) => {
    const { image, options } = request as SpriteDetectRequest;
    return { result: detectSprites(image, options) };
  },
  SPRITE_DETECT_FAILURE,
);
