/** The one editing engine of this window, created with the application module. */
import { pageCompositor } from "../model/composite-workers";
import { EditorEngine } from "../model/engine";
import { createCodecWorker } from "../model/project-codec";

export const editorEngine = new EditorEngine();
// Large composites are blended in workers, so the page does not stop for them.
editorEngine.backgroundCompositor = pageCompositor(createCodecWorker);
