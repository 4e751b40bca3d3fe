/**
 * Chords the frame shows in its hints and labels. They are the defaults of the
 * rebindable commands; the user's bindings take their place once the keyboard
 * settings are wired into the root.
 */
export const ROOT_CHORDS = {
  save: "Ctrl+S",
  saveAs: "Ctrl+Shift+S",
  play: "P",
  fitCanvas: "F",
  swapColors: "X",
  resetColors: "D",
} as const;
