// Shared by the page benchmarks run in the editor through the end-to-end
// runner: lib/run-page-case.sh puts this in front of the benchmark, after the
// runner's own prelude, so both run as one function body in the page.
const figures = {};
const button = (i) => document.querySelectorAll("nav.file-actions button")[i];
const OPEN = 1, SAVE = 3;
const draftStatus = () => document.querySelector(".draft-status")?.textContent ?? "";
const until = async (test, what, ms = 120000) => {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (test()) return true;
    await new Promise((resolve) => requestAnimationFrame(resolve));
  }
  throw new Error(`timed out waiting for ${what}; draft status "${draftStatus()}", ${document.querySelector(".recovery-banner")?.textContent ?? "no notice"}, title ${document.title}`);
};
const idle = () => until(() => button(SAVE) && !button(SAVE).disabled, "an idle editor");

// Watches from now on for a file job to start, which disables the Save button
// while it runs; the answer tells whether one has started since. Observer
// records cannot miss a job that polling once a frame would: one that ends
// while the page's thread is held up, as it is on a loaded machine.
function watchJobStart() {
  let started = false;
  const observer = new MutationObserver((records) => {
    if (records.some((record) => record.oldValue === null)) started = true;
  });
  observer.observe(button(SAVE), { attributes: true, attributeFilter: ["disabled"], attributeOldValue: true });
  return () => {
    if (started) observer.disconnect();
    return started;
  };
}

// Clicks one of the file buttons and waits until the job it starts has ended.
async function runJob(index) {
  const started = watchJobStart();
  button(index).click();
  await until(started, "the job to start");
  await idle();
}

// The largest documents the benchmarks open: every cel a different pattern, so
// nothing compresses or caches better than a real drawing would.
const BIG_PROJECTS = [["1024x1024x4x1", [1024, 1024, 4, 1]], ["32x32x32x128", [32, 32, 32, 128]]];

function projectText(width, height, layers, frames) {
  const cells = width * height;
  const parts = [`{"format":"kadro","version":5,"name":"Big","width":${width},"height":${height},"layers":[`];
  parts.push(Array.from({ length: layers }, (_, l) => `{"id":"L${l}","name":"","visible":true,"locked":false,"opacity":1}`).join(","));
  parts.push('],"frames":[');
  for (let f = 0; f < frames; f++) {
    if (f > 0) parts.push(",");
    parts.push(`{"id":"F${f}","durationMs":100,"cels":[`);
    for (let l = 0; l < layers; l++) {
      const values = new Array(cells);
      for (let i = 0; i < cells; i++) values[i] = (Math.imul(i + f * 7 + l * 13, 2654435761) >>> 0) | 0xff;
      parts.push((l > 0 ? ",[" : "[") + values.map((v) => v >>> 0).join(",") + "]");
    }
    parts.push("]}");
  }
  parts.push("]}");
  return parts.join("");
}

// Writes the project through the command channel (not timed) and leaves its
// path queued for the open dialog that follows.
async function writeBigProject(label, size) {
  const path = `@FILES@/${label}.vintra`;
  const bytes = new TextEncoder().encode(projectText(...size));
  await testHost("queueDialogAnswers", { answers: [path] });
  const written = await raw("save_project_bytes", bytes, { "x-kadro-file-id": "0", "x-kadro-save-as": "true" });
  if (written.status !== 200) throw new Error(`writing the file failed: ${written.body}`);
  await testHost("queueDialogAnswers", { answers: [path] });
  return bytes;
}

// The longest stall of the page's thread from now until the returned function
// is called: a 4 ms interval timer notes how late it fires.
function watchStalls() {
  let last = performance.now();
  let worst = 0;
  const timer = setInterval(() => {
    const now = performance.now();
    worst = Math.max(worst, now - last);
    last = now;
  }, 4);
  return () => {
    clearInterval(timer);
    return worst;
  };
}

// The case's answer: the figures to a tenth, as the runner's result.
function finish() {
  for (const key of Object.keys(figures)) if (typeof figures[key] === "number") figures[key] = Math.round(figures[key] * 10) / 10;
  check("figures measured", true);
  // The reply to the runner does not keep the order of object keys; this does.
  return { ...result(), figures, order: Object.keys(figures) };
}
