// One autosave cycle of the largest documents in the real program, run in the
// editor's page by tools/bench.d/recovery-autosave.sh after lib/big-project.js:
// a stroke on an opened document, then the time from the draft job's start
// ("writing" in the status bar) to the draft on disk ("saved"): snapshot,
// serialisation in the codec worker, transfer, native validation and atomic
// write. Beside it the longest stall of the page's thread meanwhile.
// The status texts end so in both languages: "Updating recovery copy…" / "正在更新恢复副本…".
const writing = () => draftStatus().endsWith("…");

await idle();
for (const [label, size] of BIG_PROJECTS) {
  const bytes = await writeBigProject(label, size);
  const opening = watchJobStart();
  button(OPEN).click();
  // The previous round's stroke left unsaved changes: discard them.
  await until(() => opening() || document.querySelector(".discard-modal"), "the open to start");
  document.querySelector(".discard-modal button.danger")?.click();
  await until(opening, "the open to start");
  await idle();
  await until(() => draftStatus() === "", "the clean document's draft removal");
  await new Promise((resolve) => setTimeout(resolve, 2000));

  let started = 0, finished = 0;
  const observer = new MutationObserver(() => {
    const now = performance.now();
    if (!started && writing()) started = now;
    else if (started && !finished && draftStatus() !== "" && !writing()) finished = now;
  });
  observer.observe(document.querySelector(".draft-status"), { childList: true, characterData: true, subtree: true });
  strokeOnCanvas(0.3, 0.7, 8);
  await until(() => started > 0, "the draft job to start");
  const stopWatch = watchStalls();
  await until(() => finished > 0, "the draft on disk");
  const worst = stopWatch();
  observer.disconnect();
  if (document.querySelector(".recovery-banner[role=alert]")) throw new Error("the draft write failed");
  figures[`${label} draft MiB`] = bytes.length / 1048576;
  figures[`${label} autosave cycle ms`] = finished - started;
  figures[`${label} autosave longest page stall ms`] = worst;
}
return finish();
