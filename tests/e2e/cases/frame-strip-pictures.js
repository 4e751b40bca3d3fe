// A long animation's frame cards show their pictures where the strip shows
// them: a card in view holds its drawn picture, a card far out of view an
// empty box of the same size; a scroll brings the pictures along, and an edit
// reaches the picture of its frame.
const byLabel = (label) => document.querySelector(`button[aria-label="${label}"]`);
const strip = () => document.querySelector(".frame-strip");
const cards = () => [...document.querySelectorAll(".frame-card")];
const opaquePixels = (card) => {
  const canvas = card.querySelector("canvas");
  if (!canvas || canvas.width === 0) return 0;
  const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
  let count = 0;
  for (let i = 3; i < data.length; i += 4) count += data[i] > 0;
  return count;
};
// How far a card lies beside the strip's view, in strip widths (0: in view).
const widthsAway = (card) => {
  const view = strip().getBoundingClientRect();
  const box = card.getBoundingClientRect();
  if (box.right > view.left && box.left < view.right) return 0;
  return Math.max(view.left - box.right, box.left - view.right) / view.width;
};
const inView = () => cards().filter((card) => widthsAway(card) === 0);

check("the editor is idle", await waitUntil(() => byLabel("打开独立预览") && !byLabel("打开独立预览").disabled));
document.querySelector(".language-button").click();
check("the editor speaks English", await waitUntil(() => byLabel("Add frame") && !byLabel("Add frame").disabled));
await canvasReady();
strokeOnCanvas(0.1, 0.9, 12);
// 64 frames, each with the stroke: every frame selected and duplicated, six times.
for (let count = 1; count < 64; count *= 2) {
  byLabel("Select all frames")?.click();
  await waitUntil(() => byLabel("Duplicate selected frames") || count === 1);
  (byLabel("Duplicate selected frames") ?? byLabel("Duplicate frame")).click();
  await waitUntil(() => cards().length === count * 2);
}
check("the animation has 64 frames", cards().length === 64, cards().length);

check("every card in view shows its drawn picture", await waitUntil(() => inView().length > 3 && inView().every((card) => opaquePixels(card) > 0)), inView().map(opaquePixels));
const far = cards().filter((card) => widthsAway(card) > 1.5);
check("cards far out of view hold no picture", far.length > 10 && far.every((card) => !card.querySelector("canvas")), far.length);
const sizes = new Set(cards().map((card) => { const box = card.querySelector(".frame-thumb").getBoundingClientRect(); return `${box.width}x${box.height}`; }));
check("and every card keeps its picture's room", sizes.size === 1, [...sizes]);

// A scroll to the other end of the strip brings those pictures along.
const before = inView().map((card) => card.dataset.frameId).join();
strip().scrollLeft = strip().scrollLeft > 0 ? 0 : strip().scrollWidth;
check("a scroll shows other cards", await waitUntil(() => inView().map((card) => card.dataset.frameId).join() !== before));
check("and their pictures", await waitUntil(() => inView().every((card) => opaquePixels(card) > 0)), inView().map(opaquePixels));

// An edit of a frame in view reaches its picture.
const first = inView()[0];
first.click();
await waitUntil(() => first.getAttribute("aria-current") === "true");
const drawnBefore = opaquePixels(first);
// A stroke a quarter of the way down, where the first one left nothing.
const canvas = document.querySelector("canvas.pixel-canvas[tabindex]");
const box = canvas.getBoundingClientRect();
const pointer = (type, fx) =>
  canvas.dispatchEvent(new PointerEvent(type, { bubbles: true, cancelable: true, pointerId: 1, isPrimary: true, pointerType: "mouse", button: 0,
    buttons: type === "pointerup" ? 0 : 1, clientX: box.left + box.width * fx, clientY: box.top + box.height * 0.25 }));
pointer("pointerdown", 0.1);
for (let i = 1; i <= 12; i++) pointer("pointermove", 0.1 + (0.8 * i) / 12);
pointer("pointerup", 0.9);
check("an edit of a frame in view reaches its picture", await waitUntil(() => opaquePixels(first) > drawnBefore), [drawnBefore, opaquePixels(first)]);
return result();
