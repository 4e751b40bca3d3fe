/** The new-canvas form: a name and the canvas size in pixels. */
import type { FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { MAX_CANVAS_SIZE } from "../model/document";
import { NEW_CANVAS_NAME_LENGTH, type NewCanvasForm } from "./document-flows";
import { FormFooter } from "../ui/FormFooter";
import { ModalFrame } from "../ui/ModalFrame";

export interface NewCanvasDialogProps {
  form: NewCanvasForm;
  onChange(form: NewCanvasForm): void;
  onSubmit(): void;
  onClose(): void;
}

/** An empty or unreadable field is kept as NaN, which the size check refuses. */
function numberFromField(text: string): number {
  return text.trim() === "" ? Number.NaN : Number(text);
}

export function NewCanvasDialog({ form, onChange, onSubmit, onClose }: NewCanvasDialogProps) {
  const { t } = useTranslation();
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };
  const sizeField = (key: "width" | "height") => (
    <label className="field">
      {t(key)}
      <input
        type="number"
        min={1}
        max={MAX_CANVAS_SIZE}
        step={1}
        value={Number.isNaN(form[key]) ? "" : form[key]}
        onChange={(event) => onChange({ ...form, [key]: numberFromField(event.target.value) })}
      />
    </label>
  );
  return (
    <ModalFrame title={t("newTitle")} onClose={onClose} className="new-canvas-modal">
      <form className="modal-form" onSubmit={submit} noValidate>
        <label className="field">
          {t("name")}
          <input
            type="text"
            data-autofocus
            maxLength={NEW_CANVAS_NAME_LENGTH}
            placeholder={t("untitled")}
            value={form.name}
            onChange={(event) => onChange({ ...form, name: event.target.value })}
          />
        </label>
        <div className="field-pair">
          {sizeField("width")}
          {sizeField("height")}
        </div>
        <FormFooter message={form.invalid ? "invalidSize" : null} submitLabel="create" onCancel={onClose} />
      </form>
    </ModalFrame>
  );
}
