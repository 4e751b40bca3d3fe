/**
 * Flip or turn whole cels over a frame and layer scope, with a preview of
 * any frame. The dialog only computes the changes; the root applies the
 * transform request it answers.
 *
 * The changed cels are computed once per engine revision and choice: over
 * all frames and layers of a large document they are the expensive part,
 * while zooming, comparing or choosing another preview frame only
 * composites one frame.
 */
import { useMemo, useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { ModalFrame } from "../ui/ModalFrame";
import { NativeSelect } from "../ui/NativeSelect";
import { useEngineRevision } from "../ui/use-engine";
import type { MessageKey } from "../i18n";
import { compositeFrame } from "../model/composite";
import type { EditorEngine } from "../model/engine";
import { compositeWithChanges, transformCanvasCels, type CanvasTransformRequest } from "../model/algorithms/canvas-changes";
import type { CelTransformKind } from "../model/algorithms/cel-transform";
import { DialogPreview, PreviewFrameSelect } from "./DialogPreview";
import { useStale } from "./dialog-snapshot";
import "../styles/canvas.css";

type Frames = CanvasTransformRequest["frames"];
type Layers = CanvasTransformRequest["layers"];

const KINDS: readonly CelTransformKind[] = ["flipX", "flipY", "rotateCW", "rotateCCW"];
const FRAME_SCOPES: readonly Frames[] = ["current", "selected", "all"];

export interface BatchTransformDialogProps {
  engine: EditorEngine;
  onApply(request: CanvasTransformRequest): void;
  onClose(): void;
}

export function BatchTransformDialog({ engine, onApply, onClose }: BatchTransformDialogProps) {
  const { t } = useTranslation();
  const revision = useEngineRevision(engine);
  const stale = useStale(engine);
  const [kind, setKind] = useState<CelTransformKind>("flipX");
  const [frames, setFrames] = useState<Frames>(() => (engine.selectedFrameIndices.length > 1 ? "selected" : "current"));
  const [layers, setLayers] = useState<Layers>("current");
  const [previewFrame, setPreviewFrame] = useState(() => engine.frameIndex);
  const [compare, setCompare] = useState(false);

  const document = engine.document;
  const changes = useMemo(
    () => transformCanvasCels(document, engine.frameIndex, engine.layerIndex, engine.selectedFrameIndices, { kind, frames, layers }),
    // Per engine revision: the document changes in place.
    [revision, kind, frames, layers],
  );
  const shownFrame = Math.min(Math.max(0, previewFrame), document.frames.length - 1);
  const pixels = useMemo(
    () => (compare ? compositeFrame(document, shownFrame) : compositeWithChanges(document, changes, shownFrame)),
    [revision, changes, shownFrame, compare],
  );

  const changedFrames = new Set(changes.map((change) => change.frameId));
  const notApplicable: MessageKey | null = stale ? "celStale" : changes.length === 0 ? "celUnchanged" : null;
  const rotation = kind === "rotateCW" || kind === "rotateCCW";

  const apply = (event: FormEvent) => {
    event.preventDefault();
    if (notApplicable === null) onApply({ kind, frames, layers });
  };

  return (
    <ModalFrame title={t("canvasTransform")} titleId="transform-title" onClose={onClose} className="resize-modal transform-modal">
      <form className="resize-form" onSubmit={apply}>
        <div className="resize-body">
          <div className="resize-controls">
            <label className="form-field">
              {t("transformKind")}
              <NativeSelect value={kind} onChange={(event) => setKind(event.target.value as CelTransformKind)}>
                {KINDS.map((option) => (
                  <option key={option} value={option}>
                    {t(`transform_${option}`)}
                  </option>
                ))}
              </NativeSelect>
            </label>
            <label className="form-field">
              {t("celTargets")}
              <NativeSelect value={frames} onChange={(event) => setFrames(event.target.value as Frames)}>
                {FRAME_SCOPES.map((option) => (
                  <option key={option} value={option}>
                    {t(`canvasFrames_${option}`)}
                  </option>
                ))}
              </NativeSelect>
            </label>
            <label className="form-field">
              {t("transformLayers")}
              <NativeSelect value={layers} onChange={(event) => setLayers(event.target.value as Layers)}>
                <option value="current">{t("currentLayer")}</option>
                <option value="editable">{t("canvasLayerScope")}</option>
              </NativeSelect>
            </label>
            {rotation && document.width !== document.height && <p className="resize-warning">{t("transformClipWarning")}</p>}
            <p className="modal-help">{t("transformScopeHelp")}</p>
            <p className="modal-help">{t("transformModifierHelp")}</p>
            <p className="cel-count" role="status">
              {t("transformChanged", { n: changes.length })}
            </p>
            {notApplicable && <p className="resize-warning">{t(notApplicable)}</p>}
          </div>
          <DialogPreview
            kind="cel"
            heading={t("transformPreview")}
            label={t("transformPreview")}
            pixels={pixels}
            width={document.width}
            height={document.height}
            compare={compare}
            onCompare={setCompare}
            footer={
              <PreviewFrameSelect
                frames={document.frames}
                shown={shownFrame}
                onShow={setPreviewFrame}
                mark={(frameId) => (changedFrames.has(frameId) ? " · ✓" : "")}
              />
            }
          />
        </div>
        <div className="modal-actions">
          <span className="resize-size">
            {document.width} × {document.height} px
          </span>
          <button type="button" onClick={onClose}>
            {t("cancel")}
          </button>
          <button type="submit" className="primary" disabled={notApplicable !== null}>
            {t("transformApply")}
          </button>
        </div>
      </form>
    </ModalFrame>
  );
}
