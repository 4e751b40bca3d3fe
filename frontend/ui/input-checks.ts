/**
 * Tests that keep editor shortcuts out of text fields and out of input-method
 * composition, so typing "b" in a name field never picks the pencil.
 */

const TEXT_ENTRY_SELECTOR = 'input, textarea, select, [role="combobox"], [role="listbox"]';

export function isTextInputTarget(target: EventTarget | null): boolean {
  if (typeof Element === "undefined" || !(target instanceof Element)) return false;
  if (target.closest(TEXT_ENTRY_SELECTOR)) return true;
  return target instanceof HTMLElement && target.isContentEditable === true;
}

/** Composition in progress: the flag, the legacy key code 229, or the keys "Process" and "Dead". */
export function isImeComposing(event: Pick<KeyboardEvent, "isComposing" | "keyCode" | "key">): boolean {
  return event.isComposing || event.keyCode === 229 || event.key === "Process" || event.key === "Dead";
}
