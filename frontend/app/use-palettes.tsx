/**
 * The root's share of palettes: the library object, the palette panel of the
 * inspector, the palette manager with its extraction flow, and the
 * replace-colour dialog. Engine changes go through the root's `edit`, the
 * extraction through its action runner, like every other panel's.
 */
import { useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import type { Action } from "./action-runner";
import { useToolStore } from "../canvas/tool-store";
import { openPngImage } from "../host/commands";
import type { MessageKey } from "../i18n";
import { DEFAULT_PROJECT_NAME } from "../model/document";
import type { EditorEngine } from "../model/engine";
import { PaletteManagerDialog, type ExtractionSource, type NamedExtraction } from "../panels/PaletteManagerDialog";
import { PalettePanel } from "../panels/PalettePanel";
import { ReplaceColorDialog } from "../panels/ReplaceColorDialog";
import { activePalette } from "../panels/palette-library";
import { extractPalette } from "../panels/palette-extract";
import { usePaletteLibrary } from "../panels/use-palette-library";

export interface PaletteDeps {
  engine: EditorEngine;
  busy: boolean;
  isBusy(): boolean;
  runAction(action: Action): Promise<void>;
  edit(change: () => void): void;
  stopPlayback(): void;
  setStatus(key: MessageKey): void;
  swapLabel: string;
  resetLabel: string;
  /** The palette commands hold their usual chords, which the panel's hint names. */
  paletteKeys: boolean;
}

export interface PaletteRoot {
  /** The active palette's colours, for the palette shortcuts and pixelisation. */
  colors: readonly string[];
  dialogOpen: boolean;
  panel: ReactNode;
  dialogs: ReactNode;
}

export function usePalettes({ engine, busy, isBusy, runAction, edit, stopPlayback, setStatus, swapLabel, resetLabel, paletteKeys }: PaletteDeps): PaletteRoot {
  const { t } = useTranslation();
  const library = usePaletteLibrary();
  const activeColor = useToolStore((store) => (store.activeColorSlot === "primary" ? store.color : store.secondaryColor));
  const setActiveColor = useToolStore((store) => store.setActiveColor);
  const [managerOpen, setManagerOpen] = useState(false);
  const [replaceOpen, setReplaceOpen] = useState(false);

  const open = (show: (open: boolean) => void) => {
    stopPlayback();
    engine.endStroke();
    show(true);
  };

  const extract = async (source: ExtractionSource, limit: number): Promise<NamedExtraction | null> => {
    let result: NamedExtraction | null = null;
    await runAction(async () => {
      let name: string;
      let pixels: ArrayLike<number>;
      if (source === "image") {
        const image = await openPngImage();
        if (image === null) return;
        name = image.name;
        pixels = image.pixels;
      } else {
        name = engine.document.name;
        pixels = engine.composite();
      }
      result = { ...extractPalette(pixels, limit), name: name === DEFAULT_PROJECT_NAME ? t("untitledPalette") : name };
    });
    return result;
  };

  const panel = (
    <PalettePanel
      library={library.library}
      color={activeColor}
      disabled={busy}
      error={library.error}
      unreadable={library.unreadable}
      onColor={setActiveColor}
      onSelect={library.select}
      onAdd={() => library.add(activeColor)}
      onManage={() => open(setManagerOpen)}
      onReplace={() => open(setReplaceOpen)}
      swapLabel={swapLabel}
      resetLabel={resetLabel}
      paletteKeys={paletteKeys}
    />
  );

  const dialogs = (
    <>
      {managerOpen && (
        <PaletteManagerDialog
          library={library.library}
          color={activeColor}
          busy={busy}
          onClose={() => setManagerOpen(false)}
          onSave={library.save}
          onExtract={extract}
        />
      )}
      {replaceOpen && (
        <ReplaceColorDialog
          engine={engine}
          color={activeColor}
          onClose={() => setReplaceOpen(false)}
          onConfirm={(from, to, scope) => {
            if (isBusy()) return;
            edit(() => {
              engine.replaceColor(from, to, scope);
              setActiveColor(to);
              setStatus("replaceDone");
            });
            setReplaceOpen(false);
          }}
        />
      )}
    </>
  );

  return { colors: activePalette(library.library).colors, dialogOpen: managerOpen || replaceOpen, panel, dialogs };
}
