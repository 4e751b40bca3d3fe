/** The document's display name and the window title built from it. */

const FOLDER_SEPARATOR = /[\\/]/;
const PROJECT_EXTENSION = /\.(vintra|kadro)$/i;
const DEFAULT_NAME = "Untitled";

/**
 * The file's name without folders and project extension; without a file, the
 * document's name, where the default name shows in the interface language.
 */
export function previewDisplayName(fileName: string, documentName: string, untitledText: string): string {
  const segments = fileName.split(FOLDER_SEPARATOR);
  const fromFile = segments[segments.length - 1].replace(PROJECT_EXTENSION, "");
  if (fromFile !== "") return fromFile;
  return documentName === DEFAULT_NAME ? untitledText : documentName;
}

export const TITLE_SUFFIX = " — vintra";
export const DIRTY_MARK = "• ";

export function windowTitle(displayName: string, dirty: boolean): string {
  return `${dirty ? DIRTY_MARK : ""}${displayName}${TITLE_SUFFIX}`;
}
