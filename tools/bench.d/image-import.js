// The program's side of the image import benchmark (see image-import.mjs),
// run in the editor's page after the bench bundle: detection in the page's
// engine, then the open of the largest sheet from its file dialog to the
// import dialog, and a detection from the click to the boxes in the dialog.
const SHEET = "@FILES@/sheet.png";
// Polled every frame rather than with the prelude's waitUntil: its 50 ms steps would blur the figures.
const until = async (test, what, ms = 120000) => {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (test()) return;
    await new Promise((resolve) => requestAnimationFrame(resolve));
  }
  throw new Error(`timed out waiting for ${what}`);
};
const buttonWithText = (text, scope = document) => [...scope.querySelectorAll("button")].find((b) => b.textContent.trim() === text);
// 500 boxes are more frames than an import takes: the list of boxes, not the summary, shows them.
const boxCount = () => document.querySelectorAll(".slice-frame-list li").length;
const fieldInput = (label) => [...document.querySelectorAll(".import-settings label.field")].find((l) => l.textContent.startsWith(label))?.querySelector("input");
const setField = (input, value) => {
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, String(value));
  input.dispatchEvent(new Event("input", { bubbles: true }));
};
const round = (ms) => Math.round(ms * 10) / 10;
const spread = (times) => {
  const sorted = times.slice().sort((a, b) => a - b);
  return { bestMs: round(sorted[0]), medianMs: round(sorted[Math.floor(sorted.length / 2)]), runs: sorted.length };
};

const figures = VintraImportBench.run();

// The sheet, written by the program's own PNG encoder.
const { SHEET_WIDTH: width, SHEET_HEIGHT: height } = VintraImportBench;
const pixels = VintraImportBench.spriteSheet();
const rgba = new Array(width * height * 4);
for (let i = 0; i < pixels.length; i++) {
  const p = pixels[i];
  rgba[i * 4] = p >>> 24;
  rgba[i * 4 + 1] = (p >>> 16) & 255;
  rgba[i * 4 + 2] = (p >>> 8) & 255;
  rgba[i * 4 + 3] = p & 255;
}
await testHost("queueDialogAnswers", { answers: [SHEET] });
const written = await call("export_png", { name: "sheet", width, height, rgba });
if (written.body !== "true") throw new Error(`writing the sheet failed: ${written.body}`);

await until(() => document.querySelector(".language-button"), "the editor");
if (document.documentElement.lang !== "en") document.querySelector(".language-button").click();
await until(() => buttonWithText("Import assets"), "English labels");

const opens = [];
for (let run = 0; run < 3; run++) {
  await until(() => !buttonWithText("Import assets").disabled, "an idle editor");
  await testHost("queueDialogAnswers", { answers: [SHEET] });
  buttonWithText("Import assets").click();
  await until(() => document.querySelector(".import-sources"), "the import menu");
  const start = performance.now();
  [...document.querySelectorAll(".import-sources button")].find((b) => b.textContent.startsWith("Import PNG")).click();
  await until(() => document.querySelector("dialog.import-modal .slice-pane"), "the import dialog");
  opens.push(performance.now() - start);
  if (!document.querySelector(".import-source-line")?.textContent.includes("8192 × 512")) throw new Error("the sheet did not open");
  if (run < 2) {
    buttonWithText("Cancel", document.querySelector("dialog.import-modal")).click();
    await until(() => !document.querySelector("dialog.import-modal"), "the dialog to close");
  }
}
figures.push(["open 8192x512 PNG, file dialog to import dialog (first run loads the dialog)", { ...spread(opens), firstMs: round(opens[0]) }]);

document.querySelector(".import-settings .choice-select").click();
await until(() => document.querySelector(".choice-option"), "the slicing choices");
[...document.querySelectorAll(".choice-option")].find((o) => o.textContent === "Detect sprites").click();
await until(() => fieldInput("Merge gap"), "the detection settings");
const detections = [];
for (let run = 0; run < 3; run++) {
  // A changed setting clears the boxes of the run before.
  setField(fieldInput("Merge gap"), 1);
  setField(fieldInput("Merge gap"), 2);
  await until(() => boxCount() === 0, "the boxes to clear");
  const start = performance.now();
  buttonWithText("Detect").click();
  await until(() => boxCount() === 500, "500 detected sprites");
  detections.push(performance.now() - start);
}
figures.push(["detect 8192x512 in the dialog, click to boxes (worker, 2,000 parts into 500)", spread(detections)]);
check("figures measured", true);
return { ...result(), figures };
