// Started with ".vintra", which names no project: the empty document stays.
// setup: printf '{}' > '.vintra'
// args: .vintra
const save = () => document.querySelectorAll("nav.file-actions button")[3];
// Wait until the root has mounted and finished its startup request.
for (let i = 0; i < 400 && !(save() && !save().disabled); i++) await sleep(50);
await sleep(300);
const answer = await call("open_startup_project_bytes");
check("no startup project", answer.status === 200 && answer.body instanceof Uint8Array && answer.body.length === 0, answer);
check("empty document kept", (document.querySelector(".document-size")?.textContent ?? "").startsWith("32 × 32"), document.querySelector(".document-size")?.textContent);
check("no error", !document.querySelector(".error-modal"));
return result();
