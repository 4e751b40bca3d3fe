// Frames and layers dragged between cards and rows in the product's own web
// view, with the editor's custom drag types: the drag data written on drag
// start must come back on the drop, and the drop must reorder.
const drag = async (source, target, type) => {
  const data = new DataTransfer();
  source.dispatchEvent(new DragEvent("dragstart", { dataTransfer: data, bubbles: true, cancelable: true }));
  await sleep(50);
  const over = new DragEvent("dragover", { dataTransfer: data, bubbles: true, cancelable: true });
  target.dispatchEvent(over);
  await sleep(50);
  target.dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true }));
  source.dispatchEvent(new DragEvent("dragend", { dataTransfer: data, bubbles: true }));
  await sleep(100);
  return { types: [...data.types], accepted: over.defaultPrevented, payload: data.getData(type) };
};
const frameIds = () => [...document.querySelectorAll(".timeline .frame-card")].map((card) => card.dataset.frameId);
const layerIds = () => [...document.querySelectorAll(".layers-panel .layer-row")].map((row) => row.dataset.layerId);

check("the timeline is shown", await waitUntil(() => document.querySelector(".timeline .frame-card") !== null));
// Buttons by position: the labels follow the interface language. The start-up
// (startup project, recovery list) runs as actions first; wait until they end.
const addFrame = () => document.querySelectorAll(".frames-toolbar .icon-button")[2];
check("the editor is idle", await waitUntil(() => addFrame() && !addFrame().disabled));
await sleep(500);
addFrame().click();
await sleep(100);
addFrame().click();
check("three frames", await waitUntil(() => frameIds().length === 3), frameIds());
const frames = frameIds();
const cards = document.querySelectorAll(".timeline .frame-card");
const frameDrag = await drag(cards[2], cards[0], "application/x-kadro-frame");
check("frame drag data carries the custom type", frameDrag.types.includes("application/x-kadro-frame"), frameDrag);
check("the card accepts the frame drag", frameDrag.accepted, frameDrag);
check("the frame payload names the dragged frame", JSON.parse(frameDrag.payload || "{}").id === frames[2], frameDrag.payload);
check("the third frame moved before the first", JSON.stringify(frameIds()) === JSON.stringify([frames[2], frames[0], frames[1]]), frameIds());

const addLayer = () => document.querySelectorAll(".layer-actions .icon-button")[0];
addLayer().click();
await sleep(100);
addLayer().click();
check("three layers", await waitUntil(() => layerIds().length === 3), layerIds());
const layers = layerIds();
const rows = document.querySelectorAll(".layers-panel .layer-row");
const layerDrag = await drag(rows[2].querySelector(".layer-select"), rows[0], "application/x-kadro-layer");
check("layer drag data carries the custom type", layerDrag.types.includes("application/x-kadro-layer"), layerDrag);
check("the row accepts the layer drag", layerDrag.accepted, layerDrag);
check("the bottom layer moved to the top", JSON.stringify(layerIds()) === JSON.stringify([layers[2], layers[0], layers[1]]), layerIds());
return result();
