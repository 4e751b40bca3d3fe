/** The root's icon buttons: the label is both the tooltip and the accessible name. */
import type { ReactNode } from "react";

export interface ToolbarButtonProps {
  label: string;
  onClick(): void;
  children: ReactNode;
  active?: boolean;
  disabled?: boolean;
  className?: string;
}

export function ToolbarButton({ label, onClick, children, active = false, disabled = false, className = "" }: ToolbarButtonProps) {
  const classes = ["icon-button", active ? "active" : "", className].filter(Boolean).join(" ");
  return (
    <button type="button" className={classes} title={label} aria-label={label} aria-pressed={active} disabled={disabled} onClick={onClick}>
      {children}
    </button>
  );
}
