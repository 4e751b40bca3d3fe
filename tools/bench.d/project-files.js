// Saving and opening the largest documents through the editor's own buttons,
// run in the editor's page by tools/bench.d/project-files.sh after
// lib/big-project.js: the time from the click to the idle editor, and the
// longest stall of the page's thread meanwhile.
async function stalls(body) {
  const stop = watchStalls();
  const start = performance.now();
  await body();
  const took = performance.now() - start;
  return { took, worst: stop() };
}

await idle();
for (const [label, size] of BIG_PROJECTS) {
  const bytes = await writeBigProject(label, size);
  figures[`${label} file MiB`] = bytes.length / 1048576;
  // The open ends when the whole document shows: a large one's frame cards
  // and layer rows are built after the task that shows it, and its picture
  // (every pixel of these documents is opaque) is blended in the background.
  const pictured = () => {
    const canvas = document.querySelector("canvas.pixel-canvas[tabindex]");
    return canvas?.width === size[0] && canvas.getContext("2d").getImageData(0, 0, 1, 1).data[3] > 0;
  };
  const open = await stalls(async () => {
    await runJob(OPEN);
    await until(() => document.querySelectorAll(".frame-card").length === size[3] && document.querySelectorAll(".layer-row").length === size[2] && pictured(), "the whole document");
    await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  });
  const shown = document.querySelector(".document-size")?.textContent ?? "";
  if (!shown.startsWith(`${size[0]} × ${size[1]}`)) throw new Error(`not opened: ${shown} ${document.querySelector(".error-modal")?.textContent ?? ""}`);
  figures[`${label} open ms`] = open.took;
  figures[`${label} open longest page stall ms`] = open.worst;

  const save = await stalls(() => runJob(SAVE));
  if (document.querySelector(".error-modal")) throw new Error("save failed");
  figures[`${label} save ms`] = save.took;
  figures[`${label} save longest page stall ms`] = save.worst;
}
return finish();
