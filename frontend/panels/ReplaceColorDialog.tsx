/**
 * Replaces one RGB colour by another in the current cel, the current frame or
 * the whole animation, with a live count of the pixels that will change.
 *
 * Counting scans every targeted cel, up to millions of pixels for a whole
 * document, while a colour picker reports every movement of the pointer. So
 * counts are cached per document revision, colour and scope (the count does
 * not depend on the target colour, only on whether it differs), and a colour
 * not counted yet is counted once the fields have been still for a moment.
 */
import { useEffect, useMemo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { useEngineRevision } from "../ui/use-engine";
import { ModalFrame } from "../ui/ModalFrame";
import { NativeSelect } from "../ui/NativeSelect";
import type { EditorEngine } from "../model/engine";
import type { ReplaceScope } from "../model/ops/selection";
import { isPaletteColor } from "./palette-library";
import "../styles/palettes.css";

export interface ReplaceColorDialogProps {
  engine: EditorEngine;
  /** The active slot's colour. */
  color: string;
  onClose(): void;
  onConfirm(from: string, to: string, scope: ReplaceScope): void;
}

/** How long the fields must rest before a colour not counted yet is counted. */
export const REPLACE_COUNT_DELAY_MS = 150;

const SCOPES: readonly { value: ReplaceScope; label: "replaceCel" | "replaceFrame" | "replaceDocument" }[] = [
  { value: "cel", label: "replaceCel" },
  { value: "frame", label: "replaceFrame" },
  { value: "document", label: "replaceDocument" },
];

/** The target a dialog opened on `source` proposes: anything but the source itself. */
export function defaultReplacement(source: string): string {
  return source.toLowerCase() === "#ffffff" ? "#17191e" : "#ffffff";
}

/** Counts of matching pixels, remembered until the document changes. */
export class ColorCountCache {
  private revision = -1;
  private readonly counts = new Map<string, number>();

  constructor(private readonly engine: EditorEngine) {}

  private key(from: string, scope: ReplaceScope): string | null {
    if (this.engine.revision !== this.revision) {
      this.revision = this.engine.revision;
      this.counts.clear();
    }
    return `${scope}:${from.toLowerCase()}`;
  }

  /** The count when known without scanning: equal colours, or counted before. */
  known(from: string, to: string, scope: ReplaceScope): number | undefined {
    if (from.toLowerCase() === to.toLowerCase()) return 0;
    return this.counts.get(this.key(from, scope)!);
  }

  count(from: string, to: string, scope: ReplaceScope): number {
    const known = this.known(from, to, scope);
    if (known !== undefined) return known;
    const n = this.engine.countColor(from, to, scope);
    this.counts.set(this.key(from, scope)!, n);
    return n;
  }
}

interface HexFieldProps {
  label: string;
  value: string;
  onChange(value: string): void;
}

function HexField({ label, value, onChange }: HexFieldProps) {
  const { t } = useTranslation();
  return (
    <div className="replace-field">
      <span>{label}</span>
      <input
        type="color"
        aria-label={`${label} ${t("colorPicker")}`}
        value={isPaletteColor(value) ? value.toLowerCase() : "#000000"}
        onChange={(event) => onChange(event.currentTarget.value)}
      />
      <input
        type="text"
        aria-label={`${label} HEX`}
        required
        pattern="#[0-9a-fA-F]{6}"
        maxLength={7}
        spellCheck={false}
        value={value}
        onChange={(event) => onChange(event.currentTarget.value.toLowerCase())}
      />
    </div>
  );
}

export function ReplaceColorDialog({ engine, color, onClose, onConfirm }: ReplaceColorDialogProps) {
  const { t } = useTranslation();
  const revision = useEngineRevision(engine);
  const [from, setFrom] = useState(() => color.toLowerCase());
  const [to, setTo] = useState(() => defaultReplacement(color));
  const [scope, setScope] = useState<ReplaceScope>("cel");
  const cache = useMemo(() => new ColorCountCache(engine), [engine]);
  const valid = isPaletteColor(from) && isPaletteColor(to);

  // The count for the fields as they are: at once when known, else after they rest.
  const immediate = valid ? cache.known(from, to, scope) : 0;
  const [settled, setSettled] = useState(() => (valid ? cache.count(from, to, scope) : 0));
  const pending = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => {
    if (immediate !== undefined) {
      setSettled(immediate);
      return;
    }
    pending.current = setTimeout(() => setSettled(cache.count(from, to, scope)), REPLACE_COUNT_DELAY_MS);
    return () => {
      if (pending.current !== null) clearTimeout(pending.current);
    };
  }, [cache, from, to, scope, immediate, revision]);
  const shown = immediate ?? settled;

  const submit = () => {
    // The shown count may still be the previous colour's; the decision uses the real one.
    if (!valid || cache.count(from, to, scope) === 0) return;
    onConfirm(from, to, scope);
  };

  return (
    <ModalFrame title={t("replaceColors")} onClose={onClose} className="replace-modal">
      <form
        className="modal-form replace-form"
        onSubmit={(event) => {
          event.preventDefault();
          submit();
        }}
      >
        <HexField label={t("replaceFrom")} value={from} onChange={setFrom} />
        <HexField label={t("replaceTo")} value={to} onChange={setTo} />
        <label className="field">
          <span>{t("replaceScope")}</span>
          <NativeSelect aria-label={t("replaceScope")} value={scope} onChange={(event) => setScope(event.currentTarget.value as ReplaceScope)}>
            {SCOPES.map((entry) => (
              <option key={entry.value} value={entry.value}>
                {t(entry.label)}
              </option>
            ))}
          </NativeSelect>
        </label>
        <p className="modal-help">{t(scope === "cel" && engine.selection ? "replaceSelectionHint" : "replaceScopeHint")}</p>
        <p className="modal-help">{t("replaceAlphaHint")}</p>
        <p className="replace-count" role="status">
          {t("replaceCount", { n: valid ? shown : 0 })}
        </p>
        {!valid && (
          <p className="error-message" role="alert">
            {t("invalidHexColor")}
          </p>
        )}
        <div className="modal-actions">
          <button type="button" onClick={onClose}>
            {t("cancel")}
          </button>
          <button type="submit" className="primary" disabled={!valid || shown === 0}>
            {t("applyReplace")}
          </button>
        </div>
      </form>
    </ModalFrame>
  );
}
