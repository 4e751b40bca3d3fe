// Large composites blended by the page's workers: the shipped worker blends a
// band as the page would, and a large document's canvas follows a change of
// its layers with the picture the workers blended.
const assets = await testHost("assetTable");
const codec = assets.find((row) => /\/project-codec\.worker-[^/]*\.js$/.test(row.path));
check("the project-codec worker is shipped", codec !== undefined, assets.map((row) => row.path));

// One band straight to the worker: opaque red and half-transparent green, both at half opacity, over nothing.
const worker = new Worker(new URL(codec.path, location.href).href, { type: "module" });
const answer = await new Promise((resolve) => {
  worker.onmessage = (event) => resolve(event.data);
  worker.onerror = () => resolve({ error: "the worker failed" });
  worker.postMessage({ operation: "compositeBand", size: 2, cels: [{ pixels: Uint32Array.of(0xff0000ff, 0x00ff0080), opacity: 0.5, mode: "normal" }] });
});
worker.terminate();
check("the worker answers a band blended as the page blends it", answer.result instanceof Uint32Array && [...answer.result].join() === [0xff000080, 0x00ff0040].join(), answer);

// A 1024 x 1024 document of opaque red under half-transparent blue: two
// million blended pixels, which the editor sends to its workers.
const SIDE = 1024;
const cel = (pixel) => `[${new Array(SIDE * SIDE).fill(pixel).join(",")}]`;
const text = `{"format":"kadro","version":5,"name":"Big","width":${SIDE},"height":${SIDE},"layers":[` +
  `{"id":"L0","name":"","visible":true,"locked":false,"opacity":1},{"id":"L1","name":"","visible":true,"locked":false,"opacity":1}],` +
  `"frames":[{"id":"F0","durationMs":100,"cels":[${cel(0xff0000ff)},${cel(0x0000ff80)}]}]}`;
// The bands of pixels the page sends to its composite workers, counted.
let bandsSent = 0;
const postMessage = Worker.prototype.postMessage;
Worker.prototype.postMessage = function (message, ...rest) {
  if (message?.operation === "compositeBand" && message.size > 0) bandsSent += 1;
  return postMessage.call(this, message, ...rest);
};
const path = "@FILES@/big.vintra";
await testHost("queueDialogAnswers", { answers: [path] });
const written = await raw("save_project_bytes", new TextEncoder().encode(text), { "x-kadro-file-id": "0", "x-kadro-save-as": "true" });
check("the document is written", written.status === 200, written);
await testHost("queueDialogAnswers", { answers: [path] });
const fileButton = (i) => document.querySelectorAll("nav.file-actions button")[i];
check("the editor is idle", await waitUntil(() => fileButton(1) && !fileButton(1).disabled));
fileButton(1).click();
check("the document opens", await waitUntil(() => document.querySelector(".document-size")?.textContent.startsWith(`${SIDE} × ${SIDE}`), 60000));

const centre = () => {
  const canvas = document.querySelector("canvas.pixel-canvas[tabindex]");
  return canvas ? [...canvas.getContext("2d").getImageData(SIDE / 2, SIDE / 2, 1, 1).data].join() : "";
};
const BOTH = "127,0,128,255";
const RED = "255,0,0,255";
check("the canvas shows blue over red", await waitUntil(() => centre() === BOTH), centre());
check("the workers blended the opened document", bandsSent > 0, bandsSent);
// The layer panel takes clicks once the open has ended.
check("the editor is idle again", await waitUntil(() => !fileButton(1).disabled));
const visibility = () => document.querySelector('[data-layer-id="L1"] .layer-visibility');
for (const [step, shown] of [["hidden", RED], ["shown again", BOTH], ["hidden again", RED]]) {
  const sent = bandsSent;
  // The layer rows follow the end of an action in a render of their own: a
  // click while they still show the busy editor is dropped.
  await waitUntil(() => !visibility().disabled);
  visibility().click();
  check(`with the blue layer ${step} the canvas shows ${shown}`, await waitUntil(() => centre() === shown), centre());
  // One layer alone is blended on the page: the workers would save less than the copying costs.
  if (shown === BOTH) check("the workers blended the two layers", bandsSent > sent, [sent, bandsSent]);
}
return result();
