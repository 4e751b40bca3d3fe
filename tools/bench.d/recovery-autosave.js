// One autosave cycle of the largest documents in the real program, run in the
// editor's page by tools/bench.d/recovery-autosave.sh: a stroke on an opened
// document, then the time from the draft job's start ("writing" in the status
// bar) to the draft on disk ("saved"): snapshot, serialisation in the codec
// worker, transfer, native validation and atomic write. Beside it the longest
// stall of the page's thread meanwhile (a 4 ms interval timer that notes how
// late it fires).
const figures = {};
const button = (i) => document.querySelectorAll("nav.file-actions button")[i];
const OPEN = 1, SAVE = 2;
const until = async (test, what, ms = 120000) => {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (test()) return true;
    await new Promise((resolve) => requestAnimationFrame(resolve));
  }
  throw new Error(`timed out waiting for ${what}; draft status "${draftStatus()}", ${document.querySelector(".recovery-banner")?.textContent ?? "no notice"}, title ${document.title}`);
};
const idle = () => until(() => button(SAVE) && !button(SAVE).disabled, "an idle editor");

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

function stroke() {
  const canvas = document.querySelector("canvas.pixel-canvas[tabindex]");
  const box = canvas.getBoundingClientRect();
  const at = (fx, fy) => ({ clientX: box.left + box.width * fx, clientY: box.top + box.height * fy });
  const pointer = (type, where) =>
    canvas.dispatchEvent(new PointerEvent(type, { bubbles: true, cancelable: true, pointerId: 1, isPrimary: true,
      pointerType: "mouse", button: 0, buttons: type === "pointerup" ? 0 : 1, ...where }));
  pointer("pointerdown", at(0.3, 0.5));
  for (let i = 1; i <= 8; i++) pointer("pointermove", at(0.3 + i * 0.05, 0.5));
  pointer("pointerup", at(0.7, 0.5));
}

const draftStatus = () => document.querySelector(".draft-status")?.textContent ?? "";
// The status texts end so in both languages: "Updating recovery copy…" / "正在更新恢复副本…".
const writing = () => draftStatus().endsWith("…");

await idle();
for (const [label, size] of [["1024x1024x4x1", [1024, 1024, 4, 1]], ["32x32x32x128", [32, 32, 32, 128]]]) {
  const path = `@FILES@/${label}.vintra`;
  const bytes = new TextEncoder().encode(projectText(...size));
  await testHost("queueDialogAnswers", { answers: [path] });
  const written = await raw("save_project_bytes", bytes, { "x-kadro-file-id": "0", "x-kadro-save-as": "true" });
  if (written.status !== 200) throw new Error(`writing the file failed: ${written.body}`);
  await testHost("queueDialogAnswers", { answers: [path] });
  button(OPEN).click();
  // The previous round's stroke left unsaved changes: discard them.
  await until(() => button(SAVE).disabled || document.querySelector(".discard-modal"), "the open to start");
  document.querySelector(".discard-modal button.danger")?.click();
  await until(() => button(SAVE).disabled, "the open to start");
  await idle();
  await until(() => draftStatus() === "", "the clean document's draft removal");
  await new Promise((resolve) => setTimeout(resolve, 2000));

  let started = 0, finished = 0, worst = 0, last = 0;
  const observer = new MutationObserver(() => {
    const now = performance.now();
    if (!started && writing()) started = now;
    else if (started && !finished && draftStatus() !== "" && !writing()) finished = now;
  });
  observer.observe(document.querySelector(".draft-status"), { childList: true, characterData: true, subtree: true });
  stroke();
  await until(() => started > 0, "the draft job to start");
  last = performance.now();
  const timer = setInterval(() => {
    const now = performance.now();
    worst = Math.max(worst, now - last);
    last = now;
  }, 4);
  await until(() => finished > 0, "the draft on disk");
  clearInterval(timer);
  observer.disconnect();
  if (document.querySelector(".recovery-banner[role=alert]")) throw new Error("the draft write failed");
  figures[`${label} draft MiB`] = bytes.length / 1048576;
  figures[`${label} autosave cycle ms`] = finished - started;
  figures[`${label} autosave longest page stall ms`] = worst;
}
for (const key of Object.keys(figures)) figures[key] = Math.round(figures[key] * 10) / 10;
check("figures measured", true);
return { ...result(), figures };
