// The main window as the desktop sees it: title, size, minimum size, icon.
const props = await testHost("windowProperties", { label: "main" });
const name = /_NET_WM_NAME\(UTF8_STRING\) = "(.*)"/.exec(props)?.[1] ?? "";
check("title is the configured one or the page's own", name === "vintra · 像素工作室" || name.endsWith(" — vintra"), name);
check("minimum size 900x680", /minimum size: 900 by 680/.test(props), props.slice(0, 400));
check("no maximum size", !/maximum size/.test(props), props.slice(0, 400));
for (const side of [16, 32, 48, 256]) {
  check(`icon ${side}x${side}`, props.includes(`Icon (${side} x ${side})`), props.slice(0, 400));
}
check("inner size 1280x860", window.innerWidth === 1280 && window.innerHeight === 860, [window.innerWidth, window.innerHeight]);
check("page is the main page on our origin", location.href.startsWith("app://localhost/"), location.href);
check("desktop marker", window.__VINTRA_DESKTOP__ === true && window.__VINTRA_WINDOW_LABEL__ === "main");
// The editor names its window once it has mounted; set ours after that.
const titleNow = async () => /_NET_WM_NAME\(UTF8_STRING\) = "(.*)"/.exec(await testHost("windowProperties", { label: "main" }))?.[1];
for (let i = 0; i < 40 && !(await titleNow())?.endsWith(" — vintra"); i++) await sleep(50);
await sleep(200);
const titled = await settle(windowOp("setTitle", { title: "Sprite — vintra" }));
const after = await titleNow();
check("the page sets its title", titled.ok && after === "Sprite — vintra", [titled, after]);
return result();
