// The window keeps none of the chords the editor reserves for the system: each
// one, pressed on the real window, reaches the page as a key-down and closes and
// reloads nothing; the editor itself takes only Ctrl+Shift+Z, its fixed redo. A
// bound chord pressed the same way runs its command.
// Once the startup steps have ended (the status line no longer says an action runs).
await waitUntil(() => document.querySelector(".pixel-canvas") && !document.querySelector(".status-bar .status-text")?.textContent.includes("…"));
const reserved = [
  ["Z", "control+shift"], ["q", "control"], ["w", "control"], ["r", "control"], ["t", "control"], ["l", "control"],
  ["p", "control"], ["f", "control"], ["Q", "control+shift"], ["W", "control+shift"], ["R", "control+shift"],
  ["T", "control+shift"], ["L", "control+shift"], ["P", "control+shift"], ["F", "control+shift"],
];
window.__loadedOnce = true;
const seen = [];
window.addEventListener("keydown", (event) => {
  if (event.key.length === 1) seen.push({ chord: `${event.ctrlKey ? "Ctrl+" : ""}${event.shiftKey ? "Shift+" : ""}${event.key.toUpperCase()}`, taken: event.defaultPrevented });
});
const before = JSON.stringify([document.title, document.querySelector(".status-text")?.textContent]);
for (const [key, modifiers] of reserved) {
  check(`${modifiers}+${key} sent`, await testHost("pressKey", { key, modifiers }));
}
await waitUntil(() => seen.length >= reserved.length, 10000);
const expected = reserved.map(([key, modifiers]) => `${modifiers.includes("control") ? "Ctrl+" : ""}${modifiers.includes("shift") ? "Shift+" : ""}${key.toUpperCase()}`);
check("every reserved chord reached the page", JSON.stringify(seen.map((s) => s.chord)) === JSON.stringify(expected), seen);
const taken = seen.filter((s) => s.taken).map((s) => s.chord);
check("the editor took only its fixed redo", JSON.stringify(taken) === '["Ctrl+Shift+Z"]', taken);
check("the window is still there and the page was not reloaded", JSON.stringify(await testHost("windowLabels")) === '["main"]' && window.__loadedOnce === true);
check("nothing changed in the editor", JSON.stringify([document.title, document.querySelector(".status-text")?.textContent]) === before, before);

// A bound chord through the same path runs its command.
check("E sent", await testHost("pressKey", { key: "e", modifiers: "" }));
const eraser = await waitUntil(() => document.querySelector('.tool-rail [data-tool="eraser"]')?.getAttribute("aria-pressed") === "true", 5000);
check("E picks the eraser", eraser);
return result();
