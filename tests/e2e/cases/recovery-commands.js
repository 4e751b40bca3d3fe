// The recovery commands in the real program: a draft is written as a raw
// body, listed, read back and deleted; entries of the recovery folder that
// are not drafts are neither listed nor touched.
// setup: d=../data/app.vintra.editor/recovery; mkdir -p "$d/0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d.kadro" && echo keep >"$d/notes.txt" && echo keep >"$d/1A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D.KADRO" && ln -s notes.txt "$d/2a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d.kadro"
// verify: d=../data/app.vintra.editor/recovery; [ -d "$d/0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d.kadro" ] && [ "$(cat "$d/notes.txt")" = keep ] && [ -f "$d/1A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D.KADRO" ] && [ -L "$d/2a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d.kadro" ]
// verify: [ ! -e ../data/app.vintra.editor/recovery/3a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d.kadro ]
// A link planted under a draft's name is replaced by the draft, never written through.
// setup: echo keep >victim.txt && ln -s ../../../files/victim.txt ../data/app.vintra.editor/recovery/4a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d.kadro
// verify: [ "$(cat victim.txt)" = keep ] && [ ! -e ../data/app.vintra.editor/recovery/4a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d.kadro ] && [ ! -L ../data/app.vintra.editor/recovery/4a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d.kadro ]
const ID = "3a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
const FOLDER_ID = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
const project = JSON.stringify({
  format: "kadro", version: 5, name: "crash test", width: 2, height: 1,
  layers: [{ id: "L", name: "", visible: true, locked: false, opacity: 1 }],
  frames: [{ id: "F", durationMs: 100, cels: [[4278190335, 0]] }],
});
const bytes = new TextEncoder().encode(project);
const list = async () => {
  const answer = await call("list_recoveries");
  return answer.status === 200 ? JSON.parse(answer.body) : answer;
};

const empty = await list();
check("decoys are not listed", empty.records?.length === 0 && empty.unreadable === 0 && empty.truncated === false, empty);

const written = await raw("write_recovery_bytes", bytes, { "x-kadro-recovery-id": ID });
check("raw draft written", written.status === 200 && written.body === "null", written);
const listed = await list();
check("listed with its project name", listed.records?.length === 1 && listed.records[0].id === ID &&
  listed.records[0].name === "crash test" && Math.abs(listed.records[0].updatedAt - Date.now()) < 60000, listed);
const read = await call("read_recovery", { id: ID });
check("read back exactly", read.status === 200 && JSON.parse(read.body) === project, read.status);

const refused = await raw("write_recovery_bytes", bytes, { "x-kadro-recovery-id": "../../" + ID.slice(6) });
check("an id with a path is refused", refused.status !== 200 && refused.body === "Invalid recovery identifier", refused);
const folder = await call("read_recovery", { id: FOLDER_ID });
check("a folder named like a draft is no draft", folder.status !== 200 && folder.body === "Invalid recovery file", folder);
const folderDelete = await call("delete_recovery", { id: FOLDER_ID });
check("deleting never removes a folder", folderDelete.status !== 200 && /directory/i.test(folderDelete.body), folderDelete);

for (const round of [1, 2]) {
  const removed = await call("delete_recovery", { id: ID });
  check(`deleted (${round})`, removed.status === 200 && removed.body === "null", removed);
}
const gone = await list();
check("nothing listed after the delete", gone.records?.length === 0, gone);
const missing = await call("read_recovery", { id: ID });
check("a deleted draft reads as missing", missing.status !== 200 && /No such file/.test(missing.body), missing);

const LINK_ID = "4a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
const planted = await call("read_recovery", { id: LINK_ID });
check("a planted link is not read", planted.status !== 200 && planted.body === "Invalid recovery file", planted);
const overLink = await raw("write_recovery_bytes", bytes, { "x-kadro-recovery-id": LINK_ID });
check("a draft is written over a planted link", overLink.status === 200, overLink);
const ownAgain = await call("read_recovery", { id: LINK_ID });
check("the draft replaced the link", ownAgain.status === 200 && JSON.parse(ownAgain.body) === project, ownAgain);
check("the replaced link's draft is deleted", (await call("delete_recovery", { id: LINK_ID })).status === 200);
return result();
