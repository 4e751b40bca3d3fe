/** The workspace settings object plus the measured size the layout is clamped to. */
import { useLayoutEffect, useRef, useState } from "react";
import type { MessageKey } from "../../i18n";
import { useSettingsRecord } from "../../settings/use-settings-record";
import { UNMEASURED_CHROME_HEIGHT, WORKSPACE_CONCERN, effectiveLayout, type EffectiveSizes, type WorkspaceLayout } from "./layout";

export interface WorkspaceObject {
  layout: WorkspaceLayout;
  raw: string | null;
  warning: MessageKey | "";
  /** `rawAtOpen` defaults to the current raw text: the splitters save without a dialog. */
  save(layout: WorkspaceLayout, rawAtOpen?: string | null): MessageKey | null;
  workspaceRef: React.RefObject<HTMLDivElement | null>;
  drawingRef: React.RefObject<HTMLDivElement | null>;
  sizes: EffectiveSizes;
  size: { width: number; height: number };
}

function initialSize() {
  const width = typeof window === "undefined" ? 0 : window.innerWidth;
  const height = typeof window === "undefined" ? 0 : Math.max(0, window.innerHeight - UNMEASURED_CHROME_HEIGHT);
  return { width, height };
}

export function useWorkspace(): WorkspaceObject {
  const { value, raw, warning, save } = useSettingsRecord(WORKSPACE_CONCERN);
  const workspaceRef = useRef<HTMLDivElement>(null);
  const drawingRef = useRef<HTMLDivElement>(null);
  const [size, setSize] = useState(initialSize);

  useLayoutEffect(() => {
    const workspace = workspaceRef.current;
    const drawing = drawingRef.current;
    if (typeof ResizeObserver === "undefined" || !workspace) return;
    const measure = () => {
      const next = {
        width: workspace.getBoundingClientRect().width,
        height: drawingRef.current?.getBoundingClientRect().height ?? 0,
      };
      setSize((previous) => (previous.width === next.width && previous.height === next.height ? previous : next));
    };
    const observer = new ResizeObserver(measure);
    observer.observe(workspace);
    if (drawing) observer.observe(drawing);
    measure();
    return () => observer.disconnect();
  }, []);

  return {
    layout: value,
    raw,
    warning,
    save: (layout, rawAtOpen = raw) => save(layout, rawAtOpen),
    workspaceRef,
    drawingRef,
    sizes: effectiveLayout(value, size.width, size.height),
    size,
  };
}
