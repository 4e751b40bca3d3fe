/** The one editing engine of this window, created with the application module. */
import { EditorEngine } from "../model/engine";

export const editorEngine = new EditorEngine();
