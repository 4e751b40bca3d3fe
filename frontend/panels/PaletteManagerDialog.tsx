/**
 * Edits a draft copy of the whole palette library: palettes, names, colours,
 * their order, gradients, extraction from an image and palette files. Nothing
 * reaches the stored library until Save, and Save is refused when the library
 * changed since the dialog opened (another window saved), so a stale draft
 * never overwrites someone else's palettes.
 */
import { ArrowLeft, ArrowRight, Copy, Download, ImageDown, Minus, Plus, Trash2, Upload } from "lucide-react";
import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import type { MessageKey } from "../i18n";
import { ModalFrame } from "../ui/ModalFrame";
import { NativeSelect } from "../ui/NativeSelect";
import { openPaletteFile, savePaletteFile } from "../host/palette-commands";
import { newId } from "../model/document";
import { truncateCodeUnits } from "../model/text";
import { GradientPanel } from "./GradientPanel";
import { PaletteColorGrid } from "./PaletteColorGrid";
import { PALETTE_SORT_KEYS, appendPaletteColors, sortPalette, type PaletteSortKey } from "./palette-colors";
import type { PaletteExtraction } from "./palette-extract";
import { PALETTE_FILE_FORMATS, type PaletteFileFormat } from "./palette-files";
import {
  MAX_PALETTES,
  MAX_PALETTE_COLORS,
  MAX_PALETTE_NAME_LENGTH,
  activePalette,
  paletteDisplayName,
  type Palette,
  type PaletteLibrary,
} from "./palette-library";
import "../styles/palettes.css";

export type ExtractionSource = "frame" | "image";
export type NamedExtraction = PaletteExtraction & { name: string };

export interface PaletteManagerDialogProps {
  library: PaletteLibrary;
  /** The active slot's colour. */
  color: string;
  /** The root is busy with an action. */
  busy: boolean;
  onClose(): void;
  /** The library's save with the opening text as the expected value; true when stored. */
  onSave(next: PaletteLibrary, expected: string): boolean;
  onExtract(source: ExtractionSource, limit: number): Promise<NamedExtraction | null>;
}

export const EXTRACT_LIMITS = [8, 16, 32, 64, 128, 256] as const;
const DEFAULT_LIMIT = 32;

const FORMAT_LABELS: Record<PaletteFileFormat, string> = {
  gpl: "GIMP (.gpl)",
  json: "vintra (.json)",
  pal: "JASC-PAL (.pal)",
  txt: "Paint.NET (.txt)",
};

const SORT_LABELS: Record<PaletteSortKey, MessageKey> = {
  hue: "paletteSortHue",
  luminance: "paletteSortLuminance",
  saturation: "paletteSortSaturation",
};

/** File failures shown as they are; anything else is "paletteFileFailed". */
const FILE_FAILURES: readonly string[] = ["paletteFileLimit", "paletteFileColorsLimit", "paletteFileInvalid"];

interface SortSnapshot {
  paletteId: string;
  colors: string[];
  selectedColor: string;
}

function deepCopy(library: PaletteLibrary): PaletteLibrary {
  return { ...library, palettes: library.palettes.map((palette) => ({ ...palette, colors: [...palette.colors] })) };
}

export function PaletteManagerDialog({ library, color, busy, onClose, onSave, onExtract }: PaletteManagerDialogProps) {
  const { t } = useTranslation();
  const paintColor = color.toLowerCase();
  const [openingText] = useState(() => JSON.stringify(library));
  const [draft, setDraftState] = useState(() => deepCopy(library));
  // Handlers that finish after an await read the draft here, not from their render's closure.
  const draftRef = useRef(draft);
  const setDraft = (next: PaletteLibrary) => {
    draftRef.current = next;
    setDraftState(next);
  };
  const [selected, setSelected] = useState(0);
  const [limit, setLimit] = useState(DEFAULT_LIMIT);
  const [status, setStatus] = useState<MessageKey | "">("");
  const [confirmDelete, setConfirmDelete] = useState(false);
  const [localBusy, setLocalBusy] = useState(false);
  const fileGuard = useRef(false);
  const [format, setFormat] = useState<PaletteFileFormat>("gpl");
  const [sortKey, setSortKey] = useState<PaletteSortKey>("hue");
  const [descending, setDescending] = useState(false);
  const [snapshot, setSnapshot] = useState<SortSnapshot | null>(null);

  const locked = busy || localBusy;
  const palette = activePalette(draft);
  const count = palette.colors.length;
  const index = Math.min(selected, count - 1);
  const selectedColor = palette.colors[index];
  const canCreate = draft.palettes.length < MAX_PALETTES;
  const displayName = (entry: Palette) => paletteDisplayName(entry, t);

  const updatePalette = (next: Palette) => {
    const current = draftRef.current;
    setDraft({ ...current, palettes: current.palettes.map((entry) => (entry.id === next.id ? next : entry)) });
    setConfirmDelete(false);
    setSnapshot(null);
  };

  const createPalette = (colors: readonly string[], name = "") => {
    const current = draftRef.current;
    if (current.palettes.length >= MAX_PALETTES) return;
    const created: Palette = { id: newId(), name, colors: [...colors] };
    setDraft({ ...current, activeId: created.id, palettes: [...current.palettes, created] });
    setSelected(0);
    setConfirmDelete(false);
  };

  const setColors = (colors: string[], select: number) => {
    updatePalette({ ...activePalette(draftRef.current), colors });
    setSelected(select);
  };

  const editColor = (value: string) => {
    const next = value.toLowerCase();
    if (next === selectedColor) return;
    if (palette.colors.includes(next)) {
      setStatus("paletteDuplicateColor");
      return;
    }
    setColors(palette.colors.map((entry, at) => (at === index ? next : entry)), index);
    setStatus("");
  };

  const move = (delta: -1 | 1) => {
    const colors = [...palette.colors];
    [colors[index], colors[index + delta]] = [colors[index + delta], colors[index]];
    setColors(colors, index + delta);
  };

  const applySort = () => {
    const sorted = sortPalette(palette.colors, sortKey, descending);
    setColors(sorted, Math.max(0, sorted.indexOf(selectedColor)));
    setSnapshot({ paletteId: palette.id, colors: [...palette.colors], selectedColor });
    setStatus("paletteSortPreview");
  };

  const restoreSort = () => {
    if (!snapshot || snapshot.paletteId !== palette.id) return;
    setColors(snapshot.colors, Math.max(0, snapshot.colors.indexOf(snapshot.selectedColor)));
    setStatus("paletteSortRestored");
  };

  const extract = async (source: ExtractionSource) => {
    setLocalBusy(true);
    setStatus("");
    try {
      const result = await onExtract(source, limit);
      if (result === null) return;
      if (result.colors.length === 0) {
        setStatus("paletteNoColors");
        return;
      }
      createPalette(result.colors, truncateCodeUnits(result.name, MAX_PALETTE_NAME_LENGTH));
      setStatus(result.quantized ? "paletteQuantized" : result.truncated ? "paletteExtractLimited" : "paletteExtracted");
    } finally {
      setLocalBusy(false);
    }
  };

  const fileOperation = async (work: () => Promise<void>) => {
    if (fileGuard.current || locked) return;
    fileGuard.current = true;
    setLocalBusy(true);
    setStatus("");
    try {
      await work();
    } catch (error) {
      const message = error instanceof Error ? error.message : String(error);
      setStatus(FILE_FAILURES.includes(message) ? (message as MessageKey) : "paletteFileFailed");
    } finally {
      fileGuard.current = false;
      setLocalBusy(false);
    }
  };

  const importFile = () =>
    fileOperation(async () => {
      const read = await openPaletteFile();
      if (read === null) return;
      createPalette(read.colors, read.name);
      setStatus(read.discardedAlpha ? "paletteFileImportedAlpha" : read.duplicates > 0 ? "paletteFileImportedDedup" : "paletteFileImported");
    });

  const exportFile = () =>
    fileOperation(async () => {
      const written = await savePaletteFile({ name: displayName(palette), colors: palette.colors }, format);
      if (written) setStatus("paletteFileExported");
    });

  const save = () => {
    if (locked) return;
    const current = draftRef.current;
    if (JSON.stringify(current) === openingText) {
      onClose();
      return;
    }
    if (onSave(current, openingText)) onClose();
    else setStatus("paletteSaveError");
  };

  return (
    <ModalFrame title={t("managePalettes")} onClose={onClose} busy={locked} className="palette-modal">
      <form
        className="palette-dialog-content"
        onSubmit={(event) => {
          event.preventDefault();
          save();
        }}
      >
        <p className="modal-help">{t("paletteLibraryHint")}</p>
        <fieldset className="palette-dialog-body" disabled={locked}>
          <div className="palette-library-actions">
            <label className="field">
              <span>{t("activePalette")}</span>
              <NativeSelect
                aria-label={t("activePalette")}
                value={draft.activeId}
                onChange={(event) => {
                  setDraft({ ...draftRef.current, activeId: event.currentTarget.value });
                  setSelected(0);
                  setConfirmDelete(false);
                }}
              >
                {draft.palettes.map((entry) => (
                  <option key={entry.id} value={entry.id}>
                    {displayName(entry)}
                  </option>
                ))}
              </NativeSelect>
            </label>
            <button type="button" disabled={!canCreate} onClick={() => createPalette([paintColor])}>
              <Plus aria-hidden="true" size={14} />
              {t("newPalette")}
            </button>
            <button
              type="button"
              disabled={!canCreate}
              onClick={() => createPalette(palette.colors, truncateCodeUnits(`${displayName(palette)} ${t("paletteCopySuffix")}`, MAX_PALETTE_NAME_LENGTH))}
            >
              <Copy aria-hidden="true" size={14} />
              {t("duplicatePalette")}
            </button>
            <button type="button" className="danger" disabled={draft.palettes.length < 2} onClick={() => setConfirmDelete((shown) => !shown)}>
              <Trash2 aria-hidden="true" size={14} />
              {t("deletePalette")}
            </button>
          </div>
          {confirmDelete && (
            <div className="palette-delete-confirm">
              <p>{t("deletePaletteConfirm")}</p>
              <button
                type="button"
                className="danger"
                onClick={() => {
                  const current = draftRef.current;
                  const remaining = current.palettes.filter((entry) => entry.id !== current.activeId);
                  setDraft({ ...current, activeId: remaining[0].id, palettes: remaining });
                  setSelected(0);
                  setConfirmDelete(false);
                }}
              >
                {t("confirmDeletePalette")}
              </button>
            </div>
          )}
          <label className="field">
            <span>{t("paletteName")}</span>
            <input
              type="text"
              maxLength={MAX_PALETTE_NAME_LENGTH}
              placeholder={displayName(palette)}
              value={palette.name}
              onChange={(event) => updatePalette({ ...palette, name: event.currentTarget.value })}
            />
          </label>
          <PaletteColorGrid className="palette-edit-grid" colors={palette.colors} selected={index} disabled={locked} editing onPick={setSelected} />
          <div className="palette-color-editor">
            <label>
              <span>{t("editPaletteColor")}</span>
              <input type="color" value={selectedColor} onChange={(event) => editColor(event.currentTarget.value)} />
            </label>
            <code>{selectedColor.toUpperCase()}</code>
            <span className="palette-color-count">
              {count} / {MAX_PALETTE_COLORS}
            </span>
          </div>
          <div className="palette-sort" title={t("paletteSortHelp")}>
            <label className="field">
              <span>{t("paletteSort")}</span>
              <NativeSelect
                aria-label={t("paletteSort")}
                value={sortKey}
                onChange={(event) => {
                  const value = event.currentTarget.value as PaletteSortKey;
                  if (PALETTE_SORT_KEYS.includes(value)) setSortKey(value);
                }}
              >
                {PALETTE_SORT_KEYS.map((key) => (
                  <option key={key} value={key}>
                    {t(SORT_LABELS[key])}
                  </option>
                ))}
              </NativeSelect>
            </label>
            <label className="check-field">
              <input type="checkbox" checked={descending} onChange={(event) => setDescending(event.currentTarget.checked)} />
              <span>{t("paletteSortDescending")}</span>
            </label>
            <button type="button" disabled={count < 2} onClick={applySort}>
              {t("paletteSortApply")}
            </button>
            <button type="button" disabled={snapshot?.paletteId !== palette.id} onClick={restoreSort}>
              {t("paletteSortRestore")}
            </button>
            <p className="palette-hint">{t("paletteSortShortHelp")}</p>
          </div>
          <div className="palette-color-actions">
            <button
              type="button"
              disabled={count >= MAX_PALETTE_COLORS || palette.colors.includes(paintColor)}
              onClick={() => setColors([...palette.colors, paintColor], count)}
            >
              <Plus aria-hidden="true" size={14} />
              {t("addPaletteColor")}
            </button>
            <button type="button" disabled={count < 2} onClick={() => setColors(palette.colors.filter((_, at) => at !== index), Math.max(0, index - 1))}>
              <Minus aria-hidden="true" size={14} />
              {t("removePaletteColor")}
            </button>
            <button type="button" className="icon-button" title={t("moveColorLeft")} aria-label={t("moveColorLeft")} disabled={index === 0} onClick={() => move(-1)}>
              <ArrowLeft aria-hidden="true" size={14} />
            </button>
            <button
              type="button"
              className="icon-button"
              title={t("moveColorRight")}
              aria-label={t("moveColorRight")}
              disabled={index === count - 1}
              onClick={() => move(1)}
            >
              <ArrowRight aria-hidden="true" size={14} />
            </button>
          </div>
          <GradientPanel
            selectedColor={selectedColor}
            paintColor={paintColor}
            colors={palette.colors}
            canCreate={canCreate}
            onAppend={(gradient) => {
              const before = new Set(palette.colors);
              const colors = appendPaletteColors(palette.colors, gradient);
              setColors(colors, Math.max(0, colors.findIndex((entry) => !before.has(entry))));
              setStatus("gradientAdded");
            }}
            onCreate={(colors) => {
              createPalette(colors, t("gradientPaletteName"));
              setStatus("gradientCreated");
            }}
          />
          <div className="palette-extract">
            <label className="field">
              <span>{t("extractColorLimit")}</span>
              <NativeSelect aria-label={t("extractColorLimit")} value={String(limit)} onChange={(event) => setLimit(Number(event.currentTarget.value))}>
                {EXTRACT_LIMITS.map((entry) => (
                  <option key={entry} value={entry}>
                    {entry}
                  </option>
                ))}
              </NativeSelect>
            </label>
            <button type="button" disabled={!canCreate} onClick={() => void extract("frame")}>
              {t("extractFromFrame")}
            </button>
            <button type="button" disabled={!canCreate} onClick={() => void extract("image")}>
              <ImageDown aria-hidden="true" size={14} />
              {t("extractFromImage")}
            </button>
            <p className="palette-hint">{t("paletteExtractHint")}</p>
          </div>
          <div className="palette-files">
            <label className="field">
              <span>{t("paletteFileFormat")}</span>
              <NativeSelect
                aria-label={t("paletteFileFormat")}
                value={format}
                onChange={(event) => {
                  const value = event.currentTarget.value as PaletteFileFormat;
                  if (PALETTE_FILE_FORMATS.includes(value)) setFormat(value);
                }}
              >
                {PALETTE_FILE_FORMATS.map((entry) => (
                  <option key={entry} value={entry}>
                    {FORMAT_LABELS[entry]}
                  </option>
                ))}
              </NativeSelect>
            </label>
            <button type="button" disabled={!canCreate} onClick={() => void importFile()}>
              <Upload aria-hidden="true" size={14} />
              {t("paletteFileImport")}
            </button>
            <button type="button" onClick={() => void exportFile()}>
              <Download aria-hidden="true" size={14} />
              {t("paletteFileExport")}
            </button>
            <p className="palette-hint">{t("paletteFileHint")}</p>
          </div>
        </fieldset>
        <div className="modal-footer">
          <p className="palette-feedback" role="status">
            {status ? t(status) : ""}
          </p>
          <div className="modal-actions">
            <button type="button" disabled={locked} onClick={onClose}>
              {t("cancel")}
            </button>
            <button type="submit" className="primary" disabled={locked}>
              {t("savePaletteLibrary")}
            </button>
          </div>
        </div>
      </form>
    </ModalFrame>
  );
}
