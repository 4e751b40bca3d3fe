/** The one editing engine of this window, created with the application module. */
import { EditorEngine } from "../model/engine";

export const editorEngine = new EditorEngine();

export const APP_VERSION = "0.64.0";
