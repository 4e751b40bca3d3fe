// Run in the editor's page by tools/bench.d/recovery-idle.sh after
// lib/big-project.js. Other windows' drafts lie in the recovery folder,
// written before the program started as DRAFT_FOLDER_LAYOUT tells
// lib/draft-folder.py (three of the largest document, or a crowd of broken
// and newer ones); a watcher logs what the host opens and reads there. The
// largest document is opened and left idle for 30 s, first clean, then with
// one stroke of unsaved work, whose draft the window writes once and then only
// checks every 5 s.
// setup: d="$XDG_DATA_HOME/app.vintra.editor/recovery"; read -r layout counts <<<"${DRAFT_FOLDER_LAYOUT:-fill 3}"; /usr/bin/python3 "$E2E_DIR/../../tools/bench.d/lib/draft-folder.py" "$layout" "$d" $counts
// setup: d="$XDG_DATA_HOME/app.vintra.editor/recovery"; /usr/bin/python3 "$E2E_DIR/../../tools/bench.d/lib/draft-folder.py" watch "$d" "$DRAFT_READS_LOG" >/dev/null 2>&1 & echo $! >"$DRAFT_WATCHER_PID"; for _ in $(seq 100); do grep -q watching "$DRAFT_READS_LOG" && break; sleep 0.1; done
const IDLE_MS = 30000;
const idleFor = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// The checks of the window's draft: its store asks the host for the listing.
let listings = 0;
const fetchOnce = window.fetch;
window.fetch = function (input, ...rest) {
  if (String(input).startsWith("ipc://localhost/list_recoveries")) listings += 1;
  return fetchOnce.call(this, input, ...rest);
};

await idle();
await writeBigProject("1024x1024x4x1", [1024, 1024, 4, 1]);
await runJob(OPEN);
await until(() => draftStatus() === "", "the clean document's draft removal");
// The opened document's pictures and cards come after the open itself.
await idleFor(5000);

let stopWatch = watchStalls();
await idleFor(IDLE_MS);
figures["idle 30 s, nothing unsaved: longest page stall ms"] = stopWatch();

strokeOnCanvas(0.3, 0.7, 8);
await until(() => draftStatus() !== "" && !draftStatus().endsWith("…"), "the draft on disk");
if (document.querySelector(".recovery-banner[role=alert]")) throw new Error("the draft write failed");
listings = 0;
stopWatch = watchStalls();
await idleFor(IDLE_MS);
figures["idle 30 s with unsaved work: longest page stall ms"] = stopWatch();
figures["idle 30 s with unsaved work: checks of the window's draft"] = listings;
if (!document.title.startsWith("•")) throw new Error("the work is no longer unsaved");
return finish();
