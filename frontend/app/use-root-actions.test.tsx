// @vitest-environment jsdom
import { act, renderHook } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { EditorEngine } from "../model/engine";
import { useRootActions } from "./use-root-actions";

function setup() {
  const engine = new EditorEngine();
  const hook = renderHook(() => useRootActions(engine));
  return { engine, hook, actions: () => hook.result.current };
}

describe("useRootActions", () => {
  it("runs a guarded action at once on a clean document", () => {
    const { actions } = setup();
    const action = vi.fn();
    act(() => actions().guardUnsaved(action));
    expect(action).toHaveBeenCalledTimes(1);
    expect(actions().pendingDiscard).toBeNull();
  });

  it("asks before a guarded action on a dirty document and runs it only when confirmed", () => {
    const { engine, actions } = setup();
    engine.addLayer();
    const action = vi.fn();
    act(() => actions().guardUnsaved(action));
    expect(action).not.toHaveBeenCalled();
    expect(actions().pendingDiscard).not.toBeNull();
    act(() => actions().cancelDiscard());
    expect(actions().pendingDiscard).toBeNull();
    act(() => actions().guardUnsaved(action));
    act(() => actions().confirmDiscard());
    expect(action).toHaveBeenCalledTimes(1);
    expect(actions().pendingDiscard).toBeNull();
  });

  it("refuses engine changes while an action runs and stops playback for the others", async () => {
    const { actions } = setup();
    act(() => actions().togglePlayback());
    expect(actions().playing).toBe(true);
    let release!: () => void;
    let running!: Promise<void>;
    act(() => {
      running = actions().runAction(() => new Promise<void>((resolve) => (release = resolve)));
    });
    expect(actions().busy).toBe(true);
    const change = vi.fn();
    act(() => actions().edit(change));
    expect(change).not.toHaveBeenCalled();
    await act(async () => {
      release();
      await running;
    });
    expect(actions().busy).toBe(false);
    act(() => actions().edit(change));
    expect(change).toHaveBeenCalledTimes(1);
    expect(actions().playing).toBe(false);
  });

  it("shows a failing action's message key in the error dialog", async () => {
    const { actions } = setup();
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    await act(() => actions().runAction(() => Promise.reject("EXTERNAL_FILE_CHANGED")));
    expect(actions().errorKey).toBe("externalFileChanged");
    expect(actions().busy).toBe(false);
  });
});
