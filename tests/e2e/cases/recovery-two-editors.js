// Two editors running at once on one recovery folder: the first (started by
// the setup line, still running) keeps a draft of its window's unsaved work
// and one more under a known id. This editor neither offers nor deletes them:
// they are work in progress, not left by a crash. The setup line also removed
// the first editor's window draft behind its back, and it wrote it again.
// setup: bash "$E2E_DIR/recovery-live-session.sh"
// verify: [ "$(cat live-session.state)" = "written again" ]
// verify: [ "$(ls ../data/app.vintra.editor/recovery | grep -c '\.kadro$')" = 2 ] && kill -0 "$(cat live-session.pid)"
// verify: kill -KILL "$(cat live-session.pid)"
const KNOWN = "5a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
const list = async () => {
  const answer = await call("list_recoveries");
  return answer.status === 200 ? JSON.parse(answer.body) : answer;
};

const listed = await list();
check("the running editor's drafts are not offered", listed.records?.length === 0 && listed.unreadable === 0 &&
  listed.truncated === false, listed);
const refused = await call("delete_recovery", { id: KNOWN });
check("the running editor's draft is not deleted", refused.status !== 200 &&
  refused.body === "Device or resource busy (os error 16)", refused);
const read = await call("read_recovery", { id: KNOWN });
const kept = read.status === 200 ? JSON.parse(JSON.parse(read.body)) : null;
check("it is still there", kept?.name === "kept by a running editor", read);

// This editor's own drafts stay its own to list and delete.
const MINE = "6a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
const project = JSON.stringify({
  format: "kadro", version: 5, name: "mine", width: 1, height: 1,
  layers: [{ id: "L", name: "", visible: true, locked: false, opacity: 1 }],
  frames: [{ id: "F", durationMs: 100, cels: [[0]] }],
});
const written = await raw("write_recovery_bytes", new TextEncoder().encode(project), { "x-kadro-recovery-id": MINE });
check("a draft of its own is written", written.status === 200, written);
const mine = await list();
check("and offered", mine.records?.length === 1 && mine.records[0].id === MINE, mine);
check("and deleted", (await call("delete_recovery", { id: MINE })).status === 200 && (await list()).records?.length === 0);
return result();
