/**
 * A themed drop-down: a combobox button and a light-dismiss list of options.
 * Native select pop-ups ignore the page's theme in the web view; this keeps
 * the whole interface in one look while behaving like a select for the
 * keyboard.
 */
import { ChevronDown } from "lucide-react";
import { useCallback, useEffect, useId, useLayoutEffect, useRef, useState, type KeyboardEvent } from "react";

export interface ChoiceOption {
  value: string;
  label: string;
  disabled?: boolean;
}

export interface ChoiceSelectProps {
  value: string;
  options: readonly ChoiceOption[];
  onChange(value: string): void;
  label: string;
  disabled?: boolean;
  className?: string;
  title?: string;
}

/** Height of one option row and the list's own padding, for placing it before it renders. */
const OPTION_HEIGHT = 24;
const LIST_PADDING = 6;
const MAX_LIST_HEIGHT = 260;
const GAP = 4;
const WINDOW_MARGIN = 8;
const MIN_LIST_HEIGHT = 38;

export interface MenuPlacement {
  top: number;
  left: number;
  width: number;
  maxHeight: number;
}

/** Below the button when it fits in the window, else above it. */
export function choiceMenuPlacement(
  button: Pick<DOMRect, "top" | "bottom" | "left" | "width">,
  optionCount: number,
  windowWidth: number,
  windowHeight: number,
): MenuPlacement {
  const height = Math.min(MAX_LIST_HEIGHT, OPTION_HEIGHT * optionCount + LIST_PADDING);
  const fitsBelow = button.bottom + height + WINDOW_MARGIN <= windowHeight;
  const top = fitsBelow ? button.bottom + GAP : Math.max(WINDOW_MARGIN, button.top - height - GAP);
  const left = Math.max(WINDOW_MARGIN, Math.min(button.left, windowWidth - button.width - WINDOW_MARGIN));
  return { top, left, width: button.width, maxHeight: Math.max(MIN_LIST_HEIGHT, windowHeight - top - WINDOW_MARGIN) };
}

type OpenFocus = "current-or-first" | "current-or-last";

export function ChoiceSelect({ value, options, onChange, label, disabled = false, className = "", title }: ChoiceSelectProps) {
  const listId = useId();
  const buttonRef = useRef<HTMLButtonElement>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const [open, setOpen] = useState<OpenFocus | null>(null);
  const openAtPointerDown = useRef(false);
  const [placement, setPlacement] = useState<MenuPlacement | null>(null);
  const [font, setFont] = useState<{ fontFamily: string; fontSize: string }>();
  const current = options.find((option) => option.value === value);

  const close = useCallback((returnFocus: boolean) => {
    setOpen(null);
    if (returnFocus) buttonRef.current?.focus();
  }, []);

  const openList = (focus: OpenFocus) => {
    if (disabled || !buttonRef.current) return;
    const button = buttonRef.current;
    const style = getComputedStyle(button);
    setFont({ fontFamily: style.fontFamily, fontSize: style.fontSize });
    setPlacement(choiceMenuPlacement(button.getBoundingClientRect(), options.length, window.innerWidth, window.innerHeight));
    setOpen(focus);
  };

  useEffect(() => {
    if (disabled) setOpen(null);
  }, [disabled]);

  useLayoutEffect(() => {
    const list = listRef.current;
    if (!open || !list) return;
    try {
      // Older engines lack popovers; the fixed-position list still works there.
      if (typeof list.showPopover === "function") list.showPopover();
    } catch {
      // Already shown: nothing to do.
    }
    const items = [...list.querySelectorAll<HTMLElement>('[role="option"]')];
    const enabled = items.filter((item) => item.getAttribute("aria-disabled") !== "true");
    const selected = items.find((item) => item.getAttribute("aria-selected") === "true" && item.getAttribute("aria-disabled") !== "true");
    (selected ?? (open === "current-or-first" ? enabled[0] : enabled[enabled.length - 1]))?.focus();
    const onToggle = (event: Event) => {
      if ((event as ToggleEvent).newState === "closed") setOpen(null);
    };
    const onResize = () => close(false);
    const onScroll = (event: Event) => {
      if (!(event.target instanceof Node && list.contains(event.target))) close(false);
    };
    list.addEventListener("toggle", onToggle);
    window.addEventListener("resize", onResize);
    window.addEventListener("scroll", onScroll, true);
    return () => {
      list.removeEventListener("toggle", onToggle);
      window.removeEventListener("resize", onResize);
      window.removeEventListener("scroll", onScroll, true);
    };
  }, [open, close]);

  const onButtonKeyDown = (event: KeyboardEvent<HTMLButtonElement>) => {
    if (open) return;
    if (event.key === "ArrowDown" || event.key === "Home") openList("current-or-first");
    else if (event.key === "ArrowUp" || event.key === "End") openList("current-or-last");
    else return;
    event.preventDefault();
  };

  const onListKeyDown = (event: KeyboardEvent<HTMLElement>) => {
    const items = [...event.currentTarget.querySelectorAll<HTMLElement>('[role="option"]:not([aria-disabled="true"])')];
    const position = items.indexOf(document.activeElement as HTMLElement);
    let next: HTMLElement | undefined;
    switch (event.key) {
      case "Escape":
      case "Tab":
        event.preventDefault();
        event.stopPropagation();
        close(true);
        return;
      case "ArrowDown":
        next = items[(position + 1) % items.length];
        break;
      case "ArrowUp":
        next = items[(position - 1 + items.length) % items.length];
        break;
      case "Home":
        next = items[0];
        break;
      case "End":
        next = items[items.length - 1];
        break;
      default:
        return;
    }
    event.preventDefault();
    event.stopPropagation();
    next?.focus();
  };

  return (
    <>
      <button
        ref={buttonRef}
        type="button"
        className={`choice-select ${className}`.trim()}
        role="combobox"
        aria-label={label}
        aria-expanded={open !== null}
        aria-controls={listId}
        aria-haspopup="listbox"
        disabled={disabled}
        title={title}
        onPointerDown={() => {
          openAtPointerDown.current = open !== null;
        }}
        onClick={() => {
          // A press on the button while the list is open is the list's light dismiss: do not reopen.
          const wasOpen = openAtPointerDown.current || open !== null;
          openAtPointerDown.current = false;
          if (wasOpen) close(false);
          else openList("current-or-first");
        }}
        onKeyDown={onButtonKeyDown}
      >
        <span className="choice-select-value">{current?.label ?? value}</span>
        <ChevronDown aria-hidden="true" size={14} />
      </button>
      {open && placement && (
        <div
          ref={listRef}
          id={listId}
          className="choice-menu"
          role="listbox"
          aria-label={label}
          popover="auto"
          style={{ ...placement, ...font, position: "fixed" }}
          onKeyDown={onListKeyDown}
          // The list sits inside the field's label in many forms; WebKit passes a click on an option on to the
          // label's control, this list's own button, which would open the list again at once.
          onClick={(event) => event.preventDefault()}
        >
          {options.map((option) => (
            <div
              key={option.value}
              className="choice-option"
              role="option"
              tabIndex={-1}
              aria-selected={option.value === value}
              aria-disabled={option.disabled === true}
              onClick={() => {
                if (option.disabled) return;
                onChange(option.value);
                close(true);
              }}
              onKeyDown={(event) => {
                if ((event.key === "Enter" || event.key === " ") && !option.disabled) {
                  event.preventDefault();
                  onChange(option.value);
                  close(true);
                }
              }}
            >
              {option.label}
            </div>
          ))}
        </div>
      )}
    </>
  );
}
