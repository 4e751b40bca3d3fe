// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { setLanguage, setupI18n } from "../i18n";
import type { EditorEngine } from "../model/engine";
import { testEngine } from "../model/engine-fixtures";
import { LAYER_DRAG_TYPE } from "./drag-data";
import { LayersPanel, mergeHint, storedLayerName } from "./LayersPanel";
import { FakeDataTransfer, dragOnto } from "./panel-test-helpers";

beforeAll(() => {
  setupI18n("en");
});
beforeEach(async () => {
  await setLanguage("en");
});
afterEach(cleanup);

function renderPanel(engine: EditorEngine, busy = false) {
  const edit = (change: () => void) => {
    if (!busy) change();
  };
  render(<LayersPanel engine={engine} busy={busy} edit={edit} />);
  return engine;
}

/** An engine of `count` layers with default names, the top one current. */
function unnamed(count: number, frames = 1): EditorEngine {
  const engine = testEngine(frames, count);
  for (const layer of engine.document.layers) layer.name = "";
  engine.selectLayer(count - 1);
  return engine;
}

const button = (name: string | RegExp) => screen.getByRole("button", { name }) as HTMLButtonElement;
const nameField = (n: number) => screen.getByLabelText(`Rename layer ${n}`) as HTMLInputElement;
const rows = () => [...document.querySelectorAll<HTMLElement>(".layer-row")];
const ids = (engine: EditorEngine) => engine.document.layers.map((layer) => layer.id);

describe("LayersPanel list", () => {
  it("lists the top layer first, numbered by stored index", () => {
    const engine = renderPanel(unnamed(3));
    expect(rows().map((row) => row.dataset.layerId)).toEqual(["l2", "l1", "l0"]);
    expect(rows()[0].classList.contains("selected")).toBe(true);
    expect(nameField(3).value).toBe("Layer 3");
    expect(button("Select layer 3").getAttribute("aria-pressed")).toBe("true");
    fireEvent.click(button("Select layer 1"));
    expect(engine.layerIndex).toBe(0);
  });

  it("stores a rename to the default label as the empty name, and shows the new default after a move", () => {
    const engine = renderPanel(unnamed(3));
    const field = nameField(3);
    fireEvent.focus(field);
    fireEvent.change(field, { target: { value: "  Hero  " } });
    fireEvent.blur(field);
    expect(engine.document.layers[2].name).toBe("Hero");
    fireEvent.focus(nameField(3));
    fireEvent.change(nameField(3), { target: { value: "Layer 3" } });
    fireEvent.blur(nameField(3));
    expect(engine.document.layers[2].name).toBe("");
    act(() => engine.moveLayer(-1));
    expect(nameField(2).value).toBe("Layer 2");
  });

  it("makes a layer current when its name field takes the focus, and Escape puts the name back", () => {
    const engine = renderPanel(unnamed(2));
    const field = nameField(1);
    field.focus();
    expect(engine.layerIndex).toBe(0);
    fireEvent.change(field, { target: { value: "Sky" } });
    fireEvent.keyDown(field, { key: "Escape" });
    expect(field.value).toBe("Layer 1");
    expect(engine.document.layers[0].name).toBe("");
    expect(engine.undoStack).toHaveLength(0);
  });

  it("toggles visibility and lock and warns about the current layer", () => {
    const engine = renderPanel(unnamed(2));
    fireEvent.click(button("Hide layer 2"));
    expect(engine.document.layers[1].visible).toBe(false);
    expect(screen.getByText("This layer is hidden. Show it to draw.")).toBeTruthy();
    fireEvent.click(button("Show layer 2"));
    fireEvent.click(button("Lock layer 2"));
    expect(engine.document.layers[1].locked).toBe(true);
    expect(screen.getByText("This layer is locked. Unlock it to draw.")).toBeTruthy();
  });

  it("moves through the rows with the arrow keys, Home and End", () => {
    const engine = renderPanel(unnamed(4));
    const select = (n: number) => button(`Select layer ${n}`);
    select(4).focus();
    fireEvent.keyDown(select(4), { key: "ArrowDown" });
    expect(engine.layerIndex).toBe(2);
    expect(document.activeElement).toBe(select(3));
    fireEvent.keyDown(select(3), { key: "End" });
    expect(engine.layerIndex).toBe(0);
    fireEvent.keyDown(select(1), { key: "ArrowDown" });
    expect(engine.layerIndex).toBe(0);
    fireEvent.keyDown(select(1), { key: "Home" });
    expect(engine.layerIndex).toBe(3);
    fireEvent.keyDown(select(4), { key: "ArrowDown", ctrlKey: true });
    expect(engine.layerIndex).toBe(3);
  });
});

describe("LayersPanel opacity and blend mode", () => {
  const opacity = () => screen.getByLabelText("Opacity") as HTMLInputElement;
  const type = (text: string) => {
    fireEvent.change(opacity(), { target: { value: text } });
    fireEvent.blur(opacity());
  };

  it("sets 50 as opacity 0.5", () => {
    const engine = renderPanel(unnamed(1));
    expect(opacity().value).toBe("100");
    type("50");
    expect(engine.layer.opacity).toBe(0.5);
    expect(opacity().value).toBe("50");
  });

  it.each(["101", "100.5", "-1", ""])("puts the shown value back for %j", (text) => {
    const engine = renderPanel(unnamed(1));
    type(text);
    expect(engine.layer.opacity).toBe(1);
    expect(opacity().value).toBe("100");
    expect(engine.undoStack).toHaveLength(0);
  });

  it("records no edit when the field is left unchanged", () => {
    const engine = renderPanel(unnamed(1));
    fireEvent.blur(opacity());
    expect(engine.undoStack).toHaveLength(0);
  });

  it("shows normal for a layer without a blend mode and applies another one", () => {
    const engine = renderPanel(unnamed(2));
    const select = document.querySelector<HTMLSelectElement>("select[aria-label='Blend mode']")!;
    expect(select.value).toBe("normal");
    fireEvent.change(select, { target: { value: "multiply" } });
    expect(engine.layer.blendMode).toBe("multiply");
  });
});

describe("LayersPanel merge and limits", () => {
  it.each([
    ["the bottom layer", (engine: EditorEngine): void => engine.selectLayer(0), "mergeLayerBlocked"],
    ["a layer above a multiply layer", (engine: EditorEngine): void => void (engine.document.layers[0].blendMode = "multiply"), "mergeLayerBlendBlocked"],
    ["a multiply layer", (engine: EditorEngine): void => void (engine.document.layers[1].blendMode = "multiply"), "mergeLayerBlendBlocked"],
    ["a layer above a hidden one", (engine: EditorEngine): void => void (engine.document.layers[0].visible = false), "mergeLayerBlocked"],
    ["two plain layers", (): void => {}, "mergeLayerHint"],
  ] as const)("merge down on %s: %s", (_, arrange: (engine: EditorEngine) => void, hint) => {
    const engine = unnamed(2);
    arrange(engine);
    expect(mergeHint(engine)).toBe(hint);
    renderPanel(engine);
    expect(button("Merge down").disabled).toBe(hint !== "mergeLayerHint");
  });

  it("disables delete with one layer, and add and duplicate at 32 layers", () => {
    renderPanel(unnamed(1));
    expect(button("Delete layer").disabled).toBe(true);
    cleanup();
    const engine = renderPanel(unnamed(32));
    expect(button("Add layer").disabled).toBe(true);
    expect(button("Duplicate layer").disabled).toBe(true);
    expect(document.querySelector(".layer-capacity")).not.toBeNull();
    expect(engine.document.layers).toHaveLength(32);
  });

  it("disables every row control while busy", () => {
    renderPanel(unnamed(2), true);
    for (const control of document.querySelectorAll<HTMLButtonElement | HTMLInputElement>(".layer-row button, .layer-row input")) {
      expect(control.disabled).toBe(true);
    }
    const summary = document.querySelector<HTMLElement>(".layer-menu summary")!;
    expect(summary.getAttribute("aria-disabled")).toBe("true");
    fireEvent.click(summary);
    expect(document.querySelector<HTMLDetailsElement>(".layer-menu")!.open).toBe(false);
  });

  it("opens the layer menu, runs show-only and closes", () => {
    const engine = renderPanel(unnamed(3));
    const summary = document.querySelector<HTMLElement>(".layer-menu summary")!;
    expect(summary.getAttribute("aria-label")).toBe("Layer visibility");
    fireEvent.click(summary);
    expect(document.querySelector<HTMLDetailsElement>(".layer-menu")!.open).toBe(true);
    fireEvent.click(button("Show only this layer"));
    expect(engine.document.layers.map((layer) => layer.visible)).toEqual([false, false, true]);
    expect(document.querySelector<HTMLDetailsElement>(".layer-menu")!.open).toBe(false);
    fireEvent.click(summary);
    fireEvent.pointerDown(document.body);
    expect(document.querySelector<HTMLDetailsElement>(".layer-menu")!.open).toBe(false);
  });
});

describe("LayersPanel drag and drop", () => {
  it("moves the bottom layer to the top and makes it current", () => {
    const engine = renderPanel(unnamed(3));
    const transfer = new FakeDataTransfer();
    fireEvent.dragStart(button("Select layer 1"), { dataTransfer: transfer });
    fireEvent.dragOver(rows()[0], { dataTransfer: transfer });
    expect(rows()[0].classList.contains("drop-above")).toBe(true);
    fireEvent.drop(rows()[0], { dataTransfer: transfer });
    expect(ids(engine)).toEqual(["l1", "l2", "l0"]);
    expect(engine.layer.id).toBe("l0");
    expect(document.querySelector(".drop-above, .drop-below")).toBeNull();
  });

  it("marks a row below when the dragged layer lies above it", () => {
    renderPanel(unnamed(3));
    const transfer = new FakeDataTransfer();
    fireEvent.dragStart(button("Select layer 3"), { dataTransfer: transfer });
    fireEvent.dragOver(rows()[2], { dataTransfer: transfer });
    expect(rows()[2].classList.contains("drop-below")).toBe(true);
  });

  it("refuses a layer from another window and one from an older document", () => {
    const engine = renderPanel(unnamed(3));
    for (const payload of [
      { id: "l0", token: "another-window", epoch: engine.documentEpoch },
      { id: "l0", token: engine.dragToken, epoch: engine.documentEpoch + 1 },
    ]) {
      const transfer = new FakeDataTransfer();
      transfer.setData(LAYER_DRAG_TYPE, JSON.stringify(payload));
      fireEvent.dragOver(rows()[0], { dataTransfer: transfer });
      fireEvent.drop(rows()[0], { dataTransfer: transfer });
    }
    expect(ids(engine)).toEqual(["l0", "l1", "l2"]);
    expect(engine.undoStack).toHaveLength(0);
  });

  it("keeps the order when a layer is dropped onto its own row", () => {
    const engine = renderPanel(unnamed(2));
    dragOnto(button("Select layer 2"), rows()[0]);
    expect(ids(engine)).toEqual(["l0", "l1"]);
  });
});

describe("storedLayerName", () => {
  it.each([
    ["Layer 3", "Layer 3", ""],
    ["  Layer 3 ", "Layer 3", ""],
    ["Layer 3x", "Layer 3", "Layer 3x"],
    ["   ", "Layer 3", ""],
  ])("%j with default %j stores %j", (text, label, stored) => {
    expect(storedLayerName(text, label)).toBe(stored);
  });
});
