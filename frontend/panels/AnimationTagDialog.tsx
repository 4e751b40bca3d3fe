/**
 * Creates, edits, selects and deletes animation tags. Tags belong to the
 * document and change only through the engine, so every change is undoable;
 * the dialog only checks the form so the save button says in advance what
 * the engine would refuse.
 */
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { useEngineRevision } from "../ui/use-engine";
import { ModalFrame } from "../ui/ModalFrame";
import { NativeSelect } from "../ui/NativeSelect";
import { MAX_TAGS, MAX_TAG_NAME_LENGTH, TAG_DIRECTIONS, type AnimationTag, type TagDirection } from "../model/document";
import type { EditorEngine } from "../model/engine";
import { toWellFormedText, trimTagName } from "../model/text";
import "../styles/panels.css";

export interface AnimationTagDialogProps {
  engine: EditorEngine;
  /** The active playback tag, empty for none. */
  activeId: string;
  onClose(): void;
  onApply(tagId: string): void;
}

const DIRECTION_LABELS: Record<TagDirection, "directionForward" | "directionReverse" | "directionPingpong"> = {
  forward: "directionForward",
  reverse: "directionReverse",
  pingpong: "directionPingpong",
};

/** The name as the engine will store it. */
export function tagNameOf(text: string): string {
  return trimTagName(toWellFormedText(text));
}

/** Whether saving the form would be accepted: a name of 1..40 units that no other tag has, and room for a new tag. */
export function tagFormValid(tags: readonly AnimationTag[], targetId: string, name: string): boolean {
  const trimmed = tagNameOf(name);
  if (trimmed.length < 1 || trimmed.length > MAX_TAG_NAME_LENGTH) return false;
  if (tags.some((tag) => tag.name === trimmed && tag.id !== targetId)) return false;
  const editing = targetId !== "" && tags.some((tag) => tag.id === targetId);
  return editing || tags.length < MAX_TAGS;
}

export function AnimationTagDialog({ engine, activeId, onClose, onApply }: AnimationTagDialogProps) {
  const { t } = useTranslation();
  useEngineRevision(engine);
  const tags = engine.document.tags ?? [];
  const find = (id: string) => (id === "" ? undefined : tags.find((tag) => tag.id === id));

  const [targetId, setTargetId] = useState(() => (find(activeId) ? activeId : ""));
  const [name, setName] = useState(() => find(activeId)?.name ?? "");
  const [direction, setDirection] = useState<TagDirection>(() => find(activeId)?.direction ?? "forward");
  const [reassign, setReassign] = useState(false);
  const nameRef = useRef<HTMLInputElement>(null);

  useEffect(() => {
    nameRef.current?.focus();
  }, []);

  const target = find(targetId);
  const valid = tagFormValid(tags, target ? targetId : "", name);
  const frameCount = target && !reassign ? target.frameIds.length : engine.selectedFrameCount;

  const chooseTarget = (id: string) => {
    const tag = find(id);
    setTargetId(tag ? id : "");
    setName(tag?.name ?? "");
    setDirection(tag?.direction ?? "forward");
    setReassign(false);
  };

  const save = () => {
    if (!valid) return;
    const changed = engine.setAnimationTag(tagNameOf(name), target?.id, reassign, direction);
    if (changed) {
      const saved = target ? target.id : (engine.document.tags ?? []).at(-1)?.id ?? "";
      onApply(saved);
    } else if (target && find(target.id)) {
      onApply(target.id);
    } else {
      onClose();
    }
  };

  return (
    <ModalFrame title={t("animationTags")} onClose={onClose} className="tag-modal">
      <form
        className="modal-form tag-form"
        onSubmit={(event) => {
          event.preventDefault();
          save();
        }}
      >
        <label className="field">
          <span>{t("tagEditTarget")}</span>
          <NativeSelect aria-label={t("tagEditTarget")} value={target ? targetId : ""} onChange={(event) => chooseTarget(event.currentTarget.value)}>
            <option value="">{t("tagCreate")}</option>
            {tags.map((tag) => (
              <option key={tag.id} value={tag.id}>
                {tag.name}
              </option>
            ))}
          </NativeSelect>
        </label>
        <label className="field">
          <span>{t("tagName")}</span>
          <input
            ref={nameRef}
            type="text"
            required
            maxLength={MAX_TAG_NAME_LENGTH}
            value={name}
            onChange={(event) => setName(event.currentTarget.value)}
          />
        </label>
        <label className="field">
          <span>{t("animationDirection")}</span>
          <NativeSelect
            aria-label={t("animationDirection")}
            value={direction}
            onChange={(event) => {
              const value = event.currentTarget.value as TagDirection;
              if (TAG_DIRECTIONS.includes(value)) setDirection(value);
            }}
          >
            {TAG_DIRECTIONS.map((entry) => (
              <option key={entry} value={entry}>
                {t(DIRECTION_LABELS[entry])}
              </option>
            ))}
          </NativeSelect>
        </label>
        <p className="tag-frame-count">{t("tagFrameCount", { n: frameCount })}</p>
        {target && (
          <label className="check-field">
            <input type="checkbox" checked={reassign} onChange={(event) => setReassign(event.currentTarget.checked)} />
            <span>{t("tagReplaceFrames")}</span>
          </label>
        )}
        <p className="modal-help">{t("tagHelp")}</p>
        <p className="modal-help">{t("directionHelp")}</p>
        {!valid && (
          <p className="error-message" role="alert">
            {t("tagInvalid")}
          </p>
        )}
        <div className="modal-actions">
          {target && (
            <>
              <button
                type="button"
                onClick={() => {
                  engine.selectAnimationTagFrames(target.id);
                  onClose();
                }}
              >
                {t("tagSelectFrames")}
              </button>
              <button
                type="button"
                className="danger"
                onClick={() => {
                  engine.deleteAnimationTag(target.id);
                  onApply("");
                }}
              >
                {t("tagDelete")}
              </button>
            </>
          )}
          <button type="button" onClick={onClose}>
            {t("cancel")}
          </button>
          <button type="submit" className="primary" disabled={!valid}>
            {t("tagSave")}
          </button>
        </div>
      </form>
    </ModalFrame>
  );
}
