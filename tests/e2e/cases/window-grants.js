// Each window may use exactly its granted operations; close requests go to a listening page.
const refusedOnTop = await settle(windowOp("setAlwaysOnTop", { onTop: true }));
check("main may not stay on top", !refusedOnTop.ok && refusedOnTop.error === "Command window.set_always_on_top not allowed by ACL", refusedOnTop);
for (const operation of ["close", "show", "hide", "setSize", "minimize"]) {
  const refused = await settle(windowOp(operation));
  check(`main may not ${operation}`, !refused.ok && refused.error.endsWith("not allowed by ACL"), refused);
}
check("the preview opens", (await testHost("openPreview", { session: SESSION })) === null);
await waitForPage("animation-preview", `app://localhost/preview.html?session=${SESSION}`);
check("both windows exist", JSON.stringify(await testHost("windowLabels")) === '["main","animation-preview"]');
const preview = async (script) => inWindow("animation-preview", script);
const previewState = await preview(`return { href: location.href, label: window.__VINTRA_WINDOW_LABEL__, w: innerWidth, h: innerHeight }`);
check("the preview shows its page with the session", previewState.href === `app://localhost/preview.html?session=${SESSION}` && previewState.label === "animation-preview", previewState);
check("the preview is 440x480", previewState.w === 440 && previewState.h === 480, previewState);
const props = await testHost("windowProperties", { label: "animation-preview" });
check("the preview's minimum size is 280x260", /minimum size: 280 by 260/.test(props), props.slice(0, 300));
check("the preview has the brand icon", props.includes("Icon (256 x 256)"), props.slice(0, 300));
const ops = await preview(`
  const op = (operation, extra = {}) => window.webkit.messageHandlers.window.postMessage({ operation, ...extra }).then(() => "ok", (e) => String(e?.message ?? e));
  const ask = (operation) => window.webkit.messageHandlers.window.postMessage({ operation }).then((answer) => answer, (e) => String(e?.message ?? e));
  return { destroy: await op("destroy"), onTop: await op("setAlwaysOnTop", { onTop: true }), isOnTop: await ask("isAlwaysOnTop"), title: await op("setTitle", { title: "Sprite · 预览" }) };
`);
check("the preview may not destroy itself", ops.destroy === "Command window.destroy not allowed by ACL", ops);
// No window manager runs here: the request is allowed, but nobody keeps the window on top, and the page hears so.
check("the preview may ask to stay on top and set its title", ops.onTop === "The window system did not change always-on-top" && ops.title === "ok", ops);
check("the window is not on top, and the preview may ask", ops.isOnTop === false, ops);
check("main may ask whether it is on top", (await windowOp("isAlwaysOnTop")) === false);
check("the preview is still open", (await testHost("windowLabels")).includes("animation-preview"));
check("opening again re-targets the same window", (await testHost("openPreview", { session: SESSION.replace("0a", "ff") })) === null);
const retargeted = await waitForPage("animation-preview", "app://localhost/preview.html?session=" + SESSION.replace("0a", "ff"));
check("the preview follows the new session", retargeted !== null, retargeted);

// A listening page receives the close request instead of closing.
await preview(`
  window.__closeRequests = 0;
  window.addEventListener("vintra:close-requested", () => { window.__closeRequests += 1; });
  await window.webkit.messageHandlers.window.postMessage({ operation: "listenCloseRequested", listen: true });
  return true;
`);
await testHost("requestClose", { label: "animation-preview" });
await sleep(300);
check("a listening page is asked and its window stays", (await preview(`return window.__closeRequests`)) === 1 && (await testHost("windowLabels")).includes("animation-preview"));
await preview(`await window.webkit.messageHandlers.window.postMessage({ operation: "listenCloseRequested", listen: false }); return true;`);
await testHost("requestClose", { label: "animation-preview" });
await sleep(300);
check("without a listener the window closes", !(await testHost("windowLabels")).includes("animation-preview"));
check("closing the preview leaves the editor", JSON.stringify(await testHost("windowLabels")) === '["main"]');
await testHost("openPreview", { session: SESSION });
check("the next request builds a new preview window", (await waitForPage("animation-preview", `app://localhost/preview.html?session=${SESSION}`)) !== null);
return result();
