import { describe, expect, it, vi } from "vitest";
import { ActionRunner, errorMessageKey, errorText } from "./action-runner";

describe("errorMessageKey", () => {
  it.each([
    ["compatExportLimit exceeded", "compatExportLimit"],
    ["worker: compatExportFailed", "compatExportFailed"],
    ["piskelBlendUnsupported", "piskelBlendUnsupported"],
    ["cExportInvalid and EXTERNAL_FILE_CHANGED", "cExportInvalid"],
    ["ATLAS_IMPORT_SCALE_CHANGED", "atlasImportScaleChanged"],
    ["pixelSourceInvalid", "pixelSourceInvalid"],
    ["CLIPBOARD_BUSY", "clipboardBusy"],
    ["CLIPBOARD_IMAGE_LIMIT", "clipboardLimit"],
    ["CLIPBOARD_FAILED: The system said no", "clipboardFailed"],
    ["CLIPBOARD_DESKTOP_ONLY", "clipboardFailed"],
    ["Error: EXTERNAL_FILE_CHANGED", "externalFileChanged"],
    ["PISKEL_VERSION_UNSUPPORTED", "piskelVersionUnsupported"],
    ["ANIMATION_IMPORT_LIMIT", "animationImportLimit"],
    ["ANIMATION_IMPORT_INVALID", "animationImportInvalid"],
    ["Invalid project payload", "errorBody"],
    ["external_file_changed", "errorBody"],
    ["", "errorBody"],
  ])("%j maps to %s", (text, key) => {
    expect(errorMessageKey(text)).toBe(key);
  });
});

describe("errorText", () => {
  it.each([
    [new TypeError("bad"), "TypeError: bad"],
    ["EXTERNAL_FILE_CHANGED", "EXTERNAL_FILE_CHANGED"],
    [42, "42"],
  ])("%s gives %j", (error, text) => {
    expect(errorText(error)).toBe(text);
  });
});

function makeRunner() {
  const busyChanges: boolean[] = [];
  const errors: string[] = [];
  const logged: unknown[] = [];
  const runner = new ActionRunner(
    (busy) => busyChanges.push(busy),
    (key) => errors.push(key),
    (error) => logged.push(error),
  );
  return { runner, busyChanges, errors, logged };
}

describe("ActionRunner", () => {
  it("sets busy before the action's first await and drops a second action meanwhile", async () => {
    const { runner, busyChanges } = makeRunner();
    let release!: () => void;
    const first = vi.fn(() => {
      expect(runner.busy).toBe(true);
      return new Promise<void>((resolve) => (release = resolve));
    });
    const second = vi.fn();
    const running = runner.run(first);
    expect(runner.busy).toBe(true);
    await runner.run(second);
    expect(second).not.toHaveBeenCalled();
    release();
    await running;
    expect(first).toHaveBeenCalledTimes(1);
    expect(runner.busy).toBe(false);
    expect(busyChanges).toEqual([true, false]);
  });

  it.each([
    ["a rejection", () => Promise.reject("EXTERNAL_FILE_CHANGED"), "externalFileChanged"],
    ["a throw", () => {
      throw new Error("CLIPBOARD_BUSY");
    }, "clipboardBusy"],
    ["an unknown failure", () => Promise.reject(new RangeError("Invalid array length")), "errorBody"],
  ])("maps %s to the error dialog, logs it and never rejects", async (_, action, key) => {
    const { runner, errors, logged, busyChanges } = makeRunner();
    await expect(runner.run(action)).resolves.toBeUndefined();
    expect(errors).toEqual([key]);
    expect(logged).toHaveLength(1);
    expect(busyChanges).toEqual([true, false]);
  });

  it("runs the next action once the previous one ended", async () => {
    const { runner } = makeRunner();
    const calls: number[] = [];
    await runner.run(async () => void calls.push(1));
    await runner.run(async () => void calls.push(2));
    expect(calls).toEqual([1, 2]);
  });
});
