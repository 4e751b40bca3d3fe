// Saving and opening the largest documents through the editor's own buttons,
// run in the editor's page by tools/bench.d/project-files.sh: the time from
// the click to the idle editor, and the longest stall of the page's thread
// meanwhile (a 4 ms interval timer that notes how late it fires).
const figures = {};
const button = (i) => document.querySelectorAll("nav.file-actions button")[i];
const OPEN = 1, SAVE = 2;
const until = async (test, ms = 120000) => {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (test()) return true;
    await new Promise((resolve) => requestAnimationFrame(resolve));
  }
  throw new Error("timed out");
};
const idle = () => until(() => button(SAVE) && !button(SAVE).disabled);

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

async function stalls(body) {
  let last = performance.now();
  let worst = 0;
  const timer = setInterval(() => {
    const now = performance.now();
    worst = Math.max(worst, now - last);
    last = now;
  }, 4);
  const start = performance.now();
  await body();
  const took = performance.now() - start;
  clearInterval(timer);
  return { took, worst };
}

await idle();
for (const [label, size] of [["1024x1024x4x1", [1024, 1024, 4, 1]], ["32x32x32x128", [32, 32, 32, 128]]]) {
  const path = `@FILES@/${label}.vintra`;
  const bytes = new TextEncoder().encode(projectText(...size));
  await testHost("queueDialogAnswers", { answers: [path] });
  const written = await raw("save_project_bytes", bytes, { "x-kadro-file-id": "0", "x-kadro-save-as": "true" });
  if (written.status !== 200) throw new Error(`writing the file failed: ${written.body}`);
  figures[`${label} file MiB`] = bytes.length / 1048576;

  await testHost("queueDialogAnswers", { answers: [path] });
  const open = await stalls(async () => {
    button(OPEN).click();
    await until(() => button(SAVE).disabled);
    await idle();
  });
  const shown = document.querySelector(".document-size")?.textContent ?? "";
  if (!shown.startsWith(`${size[0]} × ${size[1]}`)) throw new Error(`not opened: ${shown} ${document.querySelector(".error-modal")?.textContent ?? ""}`);
  figures[`${label} open ms`] = open.took;
  figures[`${label} open longest page stall ms`] = open.worst;

  const save = await stalls(async () => {
    button(SAVE).click();
    await until(() => button(SAVE).disabled);
    await idle();
  });
  if (document.querySelector(".error-modal")) throw new Error("save failed");
  figures[`${label} save ms`] = save.took;
  figures[`${label} save longest page stall ms`] = save.worst;
}
for (const key of Object.keys(figures)) figures[key] = Math.round(figures[key] * 10) / 10;
check("figures measured", true);
return { ...result(), figures };
