// Only our own pages are answered; pages may not leave our origin or open windows.
const probe = await testHost("foreignProbe", { script: `
  const outcome = {};
  outcome.marker = window.__VINTRA_DESKTOP__ === true;
  outcome.origin = location.origin;
  try {
    const r = await fetch("ipc://localhost/list_recoveries", { method: "POST", headers: { "Content-Type": "application/json" }, body: "{}" });
    outcome.fetch = { status: r.status, text: await r.text() };
  } catch (e) { outcome.fetch = { error: String(e) }; }
  const handlers = window.webkit?.messageHandlers ?? {};
  for (const [name, message] of [["ipc", { command: "list_recoveries", args: "{}" }], ["window", { operation: "setTitle", title: "pwned" }], ["vintraTest", { operation: "windowLabels" }]]) {
    try { outcome[name] = { answered: await handlers[name].postMessage(message) }; } catch (e) { outcome[name] = { refused: String(e?.message ?? e) }; }
  }
  return outcome;
` });
check("the foreign page runs on its own origin", probe.origin === "http://foreign.test", probe);
check("it gets no desktop marker", probe.marker === false, probe);
check("its command request is refused", probe.fetch.error !== undefined || probe.fetch.status === 403, probe.fetch);
check("its message-channel call is refused", "refused" in probe.ipc, probe.ipc);
check("its window operation is refused", "refused" in probe.window, probe.window);
check("its test-channel call is refused", "refused" in probe.vintraTest, probe.vintraTest);
const title = /_NET_WM_NAME\(UTF8_STRING\) = "(.*)"/.exec(await testHost("windowProperties", { label: "main" }))?.[1];
check("the editor's title is untouched", title !== "pwned", title);

check("window.open gives nothing", window.open("app://localhost/preview.html") === null);
const before = location.href;
location.href = "https://example.invalid/";
await sleep(300);
check("navigation off our origin is refused", location.href === before && (await call("test_echo", {})).status === 200, location.href);
// A file dropped on the window asks for the same navigation to a file: address.
location.href = "file:///etc/hostname";
await sleep(300);
check("navigation to a local file is refused", location.href === before, location.href);
const labels = await testHost("windowLabels");
check("no window was created", JSON.stringify(labels) === '["main"]', labels);
return result();
