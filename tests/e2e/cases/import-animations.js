// Animations in through the real program: an atlas bundle and GIFs through
// the import menu and the confirmation (a 4 x 1024 x 1024 GIF among them),
// a refused bundle ending in the error dialog with the document kept, and
// exchange projects and the format check through the command itself. The
// files were written by Python's zipfile, ImageMagick and a script
// (tests/fixtures/atlas, gif, exchange).
// setup: cp "$E2E_DIR"/../fixtures/atlas/scale-3.zip "$E2E_DIR"/../fixtures/atlas/deflated.zip .
// setup: cp "$E2E_DIR"/../fixtures/gif/corner.gif "$E2E_DIR"/../fixtures/gif/full-1024x4.gif "$E2E_DIR"/../fixtures/gif/frames-8x8x129.gif .
// setup: cp "$E2E_DIR"/../fixtures/exchange/two-layers.piskel "$E2E_DIR"/../fixtures/exchange/model-version-1.piskel .
const until = async (test, what, ms = 60000) => {
  if (!(await waitUntil(test, ms))) throw new Error(`timed out waiting for ${what}`);
};
const buttonWithText = (text, scope = document) => [...scope.querySelectorAll("button")].find((b) => b.textContent.trim() === text);
const confirmation = () => document.querySelector("dialog.import-confirm-modal");
const importThrough = async (source, file) => {
  await until(() => buttonWithText("Import assets") && !buttonWithText("Import assets").disabled, "an idle editor");
  await testHost("queueDialogAnswers", { answers: [`@FILES@/${file}`] });
  buttonWithText("Import assets").click();
  await until(() => document.querySelector(".import-sources"), "the import menu");
  const button = [...document.querySelectorAll(".import-sources button")].find((b) => b.querySelector("strong").textContent === source);
  check(`${source} is offered`, button && !button.disabled);
  button.click();
};
const confirmImport = async (file) => {
  await until(() => confirmation(), `the confirmation of ${file}`);
  const shown = {
    name: confirmation().querySelector(".import-source-line").textContent,
    summary: confirmation().querySelector(".modal-help").textContent,
    warnings: [...confirmation().querySelectorAll(".import-warnings li")].length,
  };
  buttonWithText("Import", confirmation()).click();
  await until(() => !confirmation(), "the confirmation to close");
  // Over an unsaved document the editor asks first.
  shown.asked = Boolean(await waitUntil(() => document.querySelector(".discard-modal"), 1000));
  if (shown.asked) document.querySelector(".discard-modal button.danger").click();
  return shown;
};
const documentShows = (size, frames) =>
  document.querySelector(".document-size")?.textContent === size && document.querySelectorAll(".frame-card").length === frames;

await until(() => document.querySelector(".language-button"), "the editor");
if (document.documentElement.lang !== "en") document.querySelector(".language-button").click();
await until(() => buttonWithText("Import assets"), "English labels");

// An atlas bundle exported at scale 3 comes back at 4 x 3 with three warnings.
await importThrough("PNG + JSON bundle", "scale-3.zip");
const atlas = await confirmImport("scale-3.zip");
check("atlas confirmation", atlas.name === "scale-3" && atlas.summary === "4 × 3 px · 3 frames · 1 layers" && atlas.warnings === 3 && !atlas.asked, atlas);
await until(() => documentShows("4 × 3 px", 3), "the imported bundle");
check("named after the bundle", textOf(".document-name") === "scale-3", textOf(".document-name"));
check("unsaved", document.querySelector(".dirty-dot") !== null);
const log = await testHost("dialogLog");
check("one zip filter", filtersOf(log.at(-1)) === "vintra PNG + JSON: zip", log.at(-1));

// A GIF: one frame per image.
await importThrough("GIF animation (.gif)", "corner.gif");
const corner = await confirmImport("corner.gif");
check("GIF confirmation", corner.summary === "8 × 8 px · 2 frames · 1 layers" && corner.warnings === 1, corner);
await until(() => documentShows("8 × 8 px", 2), "the imported GIF");
check("asked before the unsaved bundle was replaced", corner.asked);
check("one GIF filter", filtersOf((await testHost("dialogLog")).at(-1)) === "GIF: gif");

// Four frames of 1024 x 1024: the whole cell limit, read on the page in its worker.
await importThrough("GIF animation (.gif)", "full-1024x4.gif");
const full = await confirmImport("full-1024x4.gif");
check("large GIF confirmation", full.summary === "1024 × 1024 px · 4 frames · 1 layers", full);
await until(() => documentShows("1024 × 1024 px", 4), "the large GIF");

// Refusals end in the error dialog; the document stays.
for (const [source, file, message] of [
  ["PNG + JSON bundle", "deflated.zip", "Recompressed ZIPs"],
  ["GIF animation (.gif)", "frames-8x8x129.gif", "Import limit"],
]) {
  await importThrough(source, file);
  await until(() => document.querySelector(".error-modal"), `the error for ${file}`);
  check(`${file} is refused`, document.querySelector(".error-modal").textContent.includes(message), textOf(".error-modal"));
  document.querySelector(".error-modal button.primary").click();
  await until(() => !document.querySelector(".error-modal"), "the error dialog to close");
  check(`${file} leaves the document`, documentShows("1024 × 1024 px", 4) && !confirmation());
}

// Exchange projects go through the same command; the menu does not list them.
await testHost("queueDialogAnswers", { answers: ["@FILES@/two-layers.piskel"] });
const piskel = await call("import_animation", { format: "piskel" });
const answer = piskel.status === 200 ? JSON.parse(piskel.body) : null;
const project = answer ? JSON.parse(answer.content) : null;
check("exchange project", project?.layers.length === 2 && project?.frames.length === 3 && project?.name === "two",
  { status: piskel.status, body: String(piskel.body).slice(0, 200) });
check("exchange warnings", JSON.stringify(answer?.warnings) === '["importDescriptionOmitted","importHiddenFramesIncluded"]', answer?.warnings);
check("exchange filter", filtersOf((await testHost("dialogLog")).at(-1)) === "vintra compatibility: piskel");
await testHost("queueDialogAnswers", { answers: ["@FILES@/model-version-1.piskel"] });
const version1 = await call("import_animation", { format: "piskel" });
check("model version 1", version1.status !== 200 && version1.body === "PISKEL_VERSION_UNSUPPORTED", version1);

const dialogsBefore = (await testHost("dialogLog")).length;
const upper = await call("import_animation", { format: "GIF" });
check("GIF in capitals is refused before a dialog", upper.body === "ANIMATION_IMPORT_INVALID" && (await testHost("dialogLog")).length === dialogsBefore, upper);
check("no error left", !document.querySelector(".error-modal"));
return result();
