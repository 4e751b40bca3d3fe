import { useRef, useState, type KeyboardEvent } from "react";

/**
 * A text field rebuilt from `shown` whenever `key` changes; leaving it
 * commits, Enter leaves it, Escape puts the shown text back and leaves it.
 * `commit` returns the text to show afterwards, or nothing to show `shown`
 * again. Spread the result onto the input.
 */
export function useCommitField(shown: string, key: string, commit: (text: string) => string | void) {
  const [draft, setDraft] = useState(shown);
  const [builtFor, setBuiltFor] = useState(key);
  if (builtFor !== key) {
    setBuiltFor(key);
    setDraft(shown);
  }
  const reverting = useRef(false);
  return {
    value: draft,
    onChange: (event: { currentTarget: { value: string } }) => setDraft(event.currentTarget.value),
    onBlur: (event: { currentTarget: { value: string } }) => {
      if (reverting.current) {
        reverting.current = false;
        return;
      }
      if (event.currentTarget.value === shown) return;
      const next = commit(event.currentTarget.value);
      setDraft(next ?? shown);
    },
    onKeyDown: (event: KeyboardEvent<HTMLInputElement>) => {
      if (event.key === "Enter") {
        event.preventDefault();
        event.currentTarget.blur();
      } else if (event.key === "Escape") {
        event.preventDefault();
        event.stopPropagation();
        reverting.current = true;
        setDraft(shown);
        event.currentTarget.blur();
      }
    },
  };
}
