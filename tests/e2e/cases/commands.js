// Every one of the 26 names reaches its command; near misses do not.
const names = [
  "delete_recovery", "list_recoveries", "read_recovery", "write_recovery", "write_recovery_bytes",
  "open_project", "open_project_bytes", "open_startup_project_bytes", "save_project", "save_project_bytes",
  "export_png", "open_palette_file", "save_palette_file", "read_clipboard_image", "write_clipboard_image",
  "open_preview", "open_png", "import_atlas", "import_animation", "open_pixel_source", "resize_pixel_source",
  "release_pixel_source", "export_gif", "export_atlas", "export_compatible", "export_c",
];
check("26 names", names.length === 26);
// Dialogs are scripted in test builds; an empty queue answers as a cancelled dialog.
const answers = await Promise.all(names.map((name) => call(name, {}).catch((error) => ({ status: -1, body: String(error) }))));
names.forEach((name, i) => {
  const { status, body } = answers[i];
  check(`${name} reaches its command`, status >= 200 && body !== `Command ${name} not found`, answers[i]);
});
for (const name of ["open_pn", "Open_png", "open_png ", "export_", "open_startup_project_bytes_"]) {
  const answer = await call(name, {});
  check(`${JSON.stringify(name)} is unknown`, answer.status === 400 && answer.body === `Command ${name} not found`, answer);
}
const viaMessage = await settle(window.webkit.messageHandlers.ipc.postMessage({ command: "open_pn", args: "{}" }));
check("message channel refuses unknown names too", !viaMessage.ok && viaMessage.error === "Command open_pn not found", viaMessage);
const reached = await settle(window.webkit.messageHandlers.ipc.postMessage({ command: "release_pixel_source", args: '{"id":"5"}' }));
check("message channel reaches a command", !reached.ok && !reached.error.includes("not found"), reached);
const options = await fetch("ipc://localhost/open_png", { method: "GET" }).then((r) => r.status, (e) => String(e));
check("only POST calls commands", options === 405, options);
// An address of another host names no command, whatever the method.
for (const [address, method] of [["ipc://elsewhere/list_recoveries", "POST"], ["ipc://localhost.example/list_recoveries", "POST"],
  ["ipc://localhost:8080/list_recoveries", "POST"], ["ipc://elsewhere/list_recoveries", "GET"]]) {
  const answer = await fetch(address, { method, ...(method === "POST" ? { headers: { "Content-Type": "application/json" }, body: "{}" } : {}) })
    .then(async (r) => ({ status: r.status, body: await r.text() }), (e) => String(e));
  check(`${method} ${address} is another host`, answer.status === 404 && answer.body === "Commands are called at ipc://localhost", answer);
}
return result();
