/**
 * Clone the current frame's cel of the current layer to other frames, or
 * center the current layer's content: the choices, the plan's counts and
 * warnings, and a preview of any frame with the plan applied. The dialog
 * only plans; the root applies the operation it answers.
 */
import { useMemo, useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { ModalFrame } from "../ui/ModalFrame";
import { NativeSelect } from "../ui/NativeSelect";
import { useEngineRevision } from "../ui/use-engine";
import type { MessageKey } from "../i18n";
import { compositeFrame } from "../model/composite";
import type { EditorEngine } from "../model/engine";
import { planCelOperation, previewCelOperationFrame, type CelOperation } from "../model/algorithms/cel-operation";
import { DialogPreview, PreviewFrameSelect } from "./DialogPreview";
import { useStale } from "./dialog-snapshot";
import "../styles/canvas.css";

export type CelOperationKind = "clone" | "center";
type Targets = CelOperation["targets"];
type Alignment = "together" | "individual";

export interface CelOperationDialogProps {
  engine: EditorEngine;
  kind: CelOperationKind;
  onApply(operation: CelOperation): void;
  onClose(): void;
}

/** Where the dialog starts: several selected frames are the targets; clone previews a frame it would change. */
export function initialCelChoices(engine: EditorEngine, kind: CelOperationKind): { targets: Targets; previewFrame: number } {
  const selected = engine.selectedFrameIndices;
  const current = engine.frameIndex;
  const targets: Targets = selected.length > 1 ? "selected" : kind === "clone" ? "all" : "current";
  if (kind === "center") return { targets, previewFrame: current };
  const other = selected.find((index) => index !== current) ?? engine.document.frames.findIndex((_, index) => index !== current);
  return { targets, previewFrame: Math.max(0, other) };
}

/** The operation the choices stand for: clone has no "current" target and no alignment. */
export function celOperationOf(kind: CelOperationKind, targets: Targets, alignment: Alignment): CelOperation {
  if (kind === "clone") return { kind, targets: targets === "current" ? "selected" : targets };
  return { kind, targets, alignment };
}

export function CelOperationDialog({ engine, kind, onApply, onClose }: CelOperationDialogProps) {
  const { t } = useTranslation();
  const revision = useEngineRevision(engine);
  const stale = useStale(engine);
  const [initial] = useState(() => initialCelChoices(engine, kind));
  const [targets, setTargets] = useState<Targets>(initial.targets);
  const [alignment, setAlignment] = useState<Alignment>("together");
  const [previewFrame, setPreviewFrame] = useState(initial.previewFrame);
  const [compare, setCompare] = useState(false);

  const document = engine.document;
  const operation = celOperationOf(kind, targets, alignment);
  const plan = useMemo(
    () => planCelOperation(document, engine.frameIndex, engine.layerIndex, engine.selectedFrameIndices, operation),
    // The plan follows the engine (a new revision) and the choices.
    [revision, operation.kind, operation.targets, operation.alignment],
  );
  const shownFrame = Math.min(Math.max(0, previewFrame), document.frames.length - 1);
  const pixels = useMemo(
    () => (compare ? compositeFrame(document, shownFrame) : previewCelOperationFrame(document, plan, shownFrame)),
    [revision, plan, shownFrame, compare],
  );

  const notApplicable: MessageKey | null = stale ? "celStale" : plan.blocked ? "celBlocked" : plan.changes.length === 0 ? "celUnchanged" : null;
  const targetFrames = new Set(plan.targets);
  const help: MessageKey = kind === "clone" ? "celCloneHelp" : alignment === "together" ? "celTogetherHelp" : "celIndividualHelp";

  const apply = (event: FormEvent) => {
    event.preventDefault();
    if (notApplicable === null) onApply(operation);
  };

  return (
    <ModalFrame title={t(kind === "clone" ? "cloneToFrames" : "centerContent")} titleId="cel-title" onClose={onClose} className="resize-modal cel-modal">
      <form className="resize-form" onSubmit={apply}>
        <div className="resize-body">
          <div className="resize-controls">
            <p className="cel-source">
              <strong>{engine.layer.name || t("layerNumber", { n: engine.layerIndex + 1 })}</strong> {t("celSource", { n: engine.frameIndex + 1 })}
            </p>
            <label className="form-field">
              {t("celTargets")}
              <NativeSelect value={targets} onChange={(event) => setTargets(event.target.value as Targets)}>
                {kind === "center" && <option value="current">{t("celCurrent")}</option>}
                <option value="selected">{t("celSelected")}</option>
                <option value="all">{t(kind === "clone" ? "celOther" : "celAll")}</option>
              </NativeSelect>
            </label>
            {kind === "center" && (
              <label className="form-field">
                {t("celAlignment")}
                <NativeSelect value={alignment} onChange={(event) => setAlignment(event.target.value as Alignment)}>
                  <option value="together">{t("celTogether")}</option>
                  <option value="individual">{t("celIndividual")}</option>
                </NativeSelect>
              </label>
            )}
            <p className="modal-help">{t(help)}</p>
            <p className="modal-help">{t("celScopeHelp")}</p>
            {kind === "clone" && plan.sourceEmpty && <p className="resize-warning">{t("celEmptySource")}</p>}
            <p className="cel-count" role="status">
              {t("celCount", { targets: plan.targets.length, changed: plan.changes.length })}
            </p>
            {notApplicable && <p className="resize-warning">{t(notApplicable)}</p>}
          </div>
          <DialogPreview
            kind="cel"
            heading={t("resizeAfter")}
            label={t("celPreview")}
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
                mark={(_frameId, index) => (targetFrames.has(index) ? ` · ${t("celTarget")}` : "")}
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
            {t(kind === "clone" ? "celCloneApply" : "celCenterApply")}
          </button>
        </div>
      </form>
    </ModalFrame>
  );
}
