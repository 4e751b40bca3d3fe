/**
 * Keeps the plain select markup of a dialog (its value, options and change
 * handler) while showing the themed `ChoiceSelect`: the hidden select stays
 * the source of truth, and a choice is written back to it with a real change
 * event so the dialog's own handler runs as if the user had used it.
 */
import { useLayoutEffect, useRef, useState, type SelectHTMLAttributes } from "react";
import { ChoiceSelect, type ChoiceOption } from "./ChoiceSelect";

interface Mirror {
  options: ChoiceOption[];
  value: string;
  label: string;
}

export type NativeSelectProps = SelectHTMLAttributes<HTMLSelectElement> & { className?: string; title?: string };

/** Text placed directly inside the enclosing label, not inside its controls. */
function enclosingLabelText(select: HTMLSelectElement): string {
  const label = select.closest("label");
  if (!label) return "";
  return [...label.childNodes]
    .filter((node) => node.nodeType === Node.TEXT_NODE)
    .map((node) => node.textContent ?? "")
    .join("")
    .trim();
}

function readMirror(select: HTMLSelectElement, ariaLabel: string | undefined): Mirror {
  return {
    options: [...select.options].map((option) => ({
      value: option.value,
      label: option.text,
      disabled: option.disabled || (option.parentElement instanceof HTMLOptGroupElement && option.parentElement.disabled),
    })),
    value: select.value,
    label: ariaLabel ?? enclosingLabelText(select),
  };
}

const sameMirror = (a: Mirror, b: Mirror) => JSON.stringify(a) === JSON.stringify(b);

export function NativeSelect({ className, title, disabled, ...selectProps }: NativeSelectProps) {
  const selectRef = useRef<HTMLSelectElement>(null);
  const [mirror, setMirror] = useState<Mirror>({ options: [], value: "", label: "" });

  useLayoutEffect(() => {
    const select = selectRef.current;
    if (!select) return;
    const next = readMirror(select, selectProps["aria-label"]);
    setMirror((previous) => (sameMirror(previous, next) ? previous : next));
  });

  const choose = (value: string) => {
    const select = selectRef.current;
    if (!select) return;
    select.value = value;
    select.dispatchEvent(new Event("change", { bubbles: true }));
  };

  return (
    <>
      <select
        {...selectProps}
        ref={selectRef}
        disabled={disabled}
        hidden
        aria-hidden="true"
        tabIndex={-1}
        className="native-select-source"
      />
      <ChoiceSelect
        value={mirror.value}
        options={mirror.options}
        onChange={choose}
        label={mirror.label}
        disabled={disabled}
        className={className}
        title={title}
      />
    </>
  );
}
