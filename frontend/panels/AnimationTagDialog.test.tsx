// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { setupI18n } from "../i18n";
import type { AnimationTag } from "../model/document";
import type { EditorEngine } from "../model/engine";
import { testEngine } from "../model/engine-fixtures";
import { AnimationTagDialog, tagFormValid } from "./AnimationTagDialog";

beforeAll(() => {
  setupI18n("en");
});
afterEach(cleanup);

function open(engine: EditorEngine, activeId = "") {
  const onClose = vi.fn();
  const onApply = vi.fn();
  render(<AnimationTagDialog engine={engine} activeId={activeId} onClose={onClose} onApply={onApply} />);
  return { onClose, onApply };
}

const nameField = () => screen.getByLabelText("Tag name") as HTMLInputElement;
const saveButton = () => screen.getByRole("button", { name: "Save tag" }) as HTMLButtonElement;
const typeName = (text: string) => fireEvent.change(nameField(), { target: { value: text } });
const invalidShown = () => screen.queryByText(/Enter a unique name/) !== null;

function withTags(engine: EditorEngine, count: number): AnimationTag[] {
  engine.document.tags = Array.from({ length: count }, (_, i) => ({ id: `t${i}`, name: `tag ${i}`, frameIds: ["f0"] }));
  return engine.document.tags;
}

describe("AnimationTagDialog", () => {
  it("creates a tag of the selected frames with a trimmed name and makes it active", () => {
    const engine = testEngine(6);
    engine.selectFrame(1);
    engine.selectFrame(4, "toggle");
    const { onApply } = open(engine);
    expect(document.activeElement).toBe(nameField());
    expect(screen.getByText("2 frames")).toBeTruthy();
    typeName("  run  ");
    fireEvent.click(saveButton());
    const tag = engine.document.tags!.at(-1)!;
    expect(tag).toMatchObject({ name: "run", frameIds: ["f1", "f4"], direction: "forward" });
    expect(onApply).toHaveBeenCalledWith(tag.id);
    expect(engine.undoStack).toHaveLength(1);
  });

  it("refuses an empty name, a duplicate of another tag and a 33rd tag, but edits at 32", () => {
    const engine = testEngine(2);
    withTags(engine, 1);
    open(engine);
    expect(invalidShown()).toBe(true);
    expect(saveButton().disabled).toBe(true);
    typeName(" tag 0 ");
    expect(saveButton().disabled).toBe(true);
    typeName("tag 1");
    expect(saveButton().disabled).toBe(false);
    expect(nameField().maxLength).toBe(40);

    const tags = withTags(engine, 32);
    expect(tagFormValid(tags, "", "fresh")).toBe(false);
    expect(tagFormValid(tags, "t5", "fresh")).toBe(true);
    expect(tagFormValid(tags, "t5", "tag 5")).toBe(true);
    expect(tagFormValid(tags, "t5", "tag 6")).toBe(false);
    expect(tagFormValid(tags, "", "x".repeat(41))).toBe(false);
  });

  it("edits the direction only and keeps the frames, or replaces them by the selection", () => {
    const engine = testEngine(4);
    engine.document.tags = [{ id: "t", name: "walk", frameIds: ["f0", "f1"] }];
    engine.selectFrame(3);
    const { onApply } = open(engine, "t");
    expect(nameField().value).toBe("walk");
    const direction = document.querySelector<HTMLSelectElement>("select[aria-label='Playback direction']")!;
    fireEvent.change(direction, { target: { value: "pingpong" } });
    fireEvent.click(saveButton());
    expect(engine.document.tags![0]).toMatchObject({ frameIds: ["f0", "f1"], direction: "pingpong" });
    expect(onApply).toHaveBeenCalledWith("t");
    cleanup();
    open(engine, "t");
    fireEvent.click(screen.getByLabelText("Use the selected frames instead"));
    expect(screen.getByText("1 frames")).toBeTruthy();
    fireEvent.click(saveButton());
    expect(engine.document.tags![0].frameIds).toEqual(["f3"]);
  });

  it("switching the target resets the form to that tag", () => {
    const engine = testEngine(2);
    engine.document.tags = [{ id: "t", name: "walk", frameIds: ["f0"], direction: "reverse" }];
    open(engine, "t");
    const target = document.querySelector<HTMLSelectElement>("select[aria-label='Tag']")!;
    fireEvent.change(target, { target: { value: "" } });
    expect(nameField().value).toBe("");
    expect(screen.queryByRole("button", { name: "Delete tag" })).toBeNull();
    fireEvent.change(target, { target: { value: "t" } });
    expect(nameField().value).toBe("walk");
    expect(document.querySelector<HTMLSelectElement>("select[aria-label='Playback direction']")!.value).toBe("reverse");
  });

  it("deletes the active tag and returns playback to all frames", () => {
    const engine = testEngine(2);
    engine.document.tags = [{ id: "t", name: "walk", frameIds: ["f1"] }];
    const { onApply } = open(engine, "t");
    fireEvent.click(screen.getByRole("button", { name: "Delete tag" }));
    expect(engine.document.tags).toEqual([]);
    expect(onApply).toHaveBeenCalledWith("");
  });

  it("selects a tag's frames and closes", () => {
    const engine = testEngine(3);
    engine.document.tags = [{ id: "t", name: "walk", frameIds: ["f1", "f2"] }];
    const { onClose } = open(engine, "t");
    fireEvent.click(screen.getByRole("button", { name: "Select its frames" }));
    expect(engine.selectedFrameIndices).toEqual([1, 2]);
    expect(engine.frameIndex).toBe(1);
    expect(onClose).toHaveBeenCalled();
  });

  it("closes as after a save when the engine refuses the change", () => {
    const engine = testEngine(2);
    engine.document.tags = [{ id: "t", name: "walk", frameIds: ["f1"] }];
    const { onApply } = open(engine, "t");
    const refuse = vi.spyOn(engine, "setAnimationTag").mockReturnValue(false);
    fireEvent.click(saveButton());
    expect(refuse).toHaveBeenCalled();
    expect(onApply).toHaveBeenCalledWith("t");
  });

  it("saves with Enter and closes with cancel", () => {
    const engine = testEngine(1);
    const { onApply, onClose } = open(engine);
    typeName("idle");
    act(() => {
      fireEvent.submit(nameField().form!);
    });
    expect(engine.document.tags?.map((tag) => tag.name)).toEqual(["idle"]);
    expect(onApply).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(onClose).toHaveBeenCalled();
  });
});
