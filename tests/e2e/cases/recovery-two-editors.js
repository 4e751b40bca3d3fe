// Two editors running at once on one recovery folder. The first (started by
// the setup line, still running) keeps a draft of its window's unsaved work.
// This editor offers that draft like any other, deletes it after the
// confirmation, and the first editor, still holding unsaved work, writes it
// again at its next periodic flush: a crash after that loses nothing.
// setup: bash "$E2E_DIR/recovery-live-session.sh"
// verify: kill -0 "$(cat live-session.pid)" && [ "$(ls ../data/app.vintra.editor/recovery | grep -c '\.kadro$')" = 1 ]
// verify: kill -KILL "$(cat live-session.pid)"
const list = async () => {
  const answer = await call("list_recoveries");
  return answer.status === 200 ? JSON.parse(answer.body) : answer;
};

const listed = await list();
check("the running editor's draft is listed", listed.records?.length === 1 && listed.unreadable === 0 &&
  listed.truncated === false, listed);
const live = listed.records?.[0];
check("the notice offers it", await waitUntil(() => /1/.test(textOf(".recovery-banner") ?? "")), textOf(".recovery-banner"));
// The notice's buttons wait while an action runs (the startup project is
// asked for as one): a press meanwhile is dropped.
const view = await waitUntil(() => document.querySelector(".recovery-banner button:not(:disabled)"));
view.click();
const record = await waitUntil(() => document.querySelector(".recovery-record"));
check("the dialog lists it", record && document.querySelectorAll(".recovery-record").length === 1);
if (!record) return result();
(await waitUntil(() => record.querySelector("button:not(:disabled)"))).click(); // delete, the first action
check("deleting asks first", await waitUntil(() => record.querySelector("button.danger")));
check("nothing is deleted before the answer", (await list()).records?.length === 1);
record.querySelector("button.danger").click();
check("the draft is deleted", await waitUntil(async () => (await list()).records?.length === 0), await list());
check("the dialog shows no copies", await waitUntil(() => document.querySelectorAll(".recovery-record").length === 0));

// The first editor's periodic flush finds its draft gone and writes it again.
const again = await waitUntil(async () => (await list()).records?.find((r) => r.id === live?.id), 60000);
check("the running editor writes its draft again", again && again.updatedAt > live.updatedAt, { again, live });
return result();
