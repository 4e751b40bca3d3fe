// Without a window manager: the preview opens beside the editor so that both
// paint (a covered window would paint only its background here), and the pin
// tells the user that always-on-top did not take instead of pretending.
const openButton = () => document.querySelector('button[aria-label="打开独立预览"]');
const preview = (script) => inWindow("animation-preview", script);
check("the editor is idle", await waitUntil(() => openButton() && !openButton().disabled));
openButton().click();
await waitForPage("animation-preview", "app://localhost/preview.html?session=");
// The page has loaded; its status line comes with its first render.
check("the preview shows the editor's frame", await waitUntil(async () => (await preview(`return document.querySelector('[role="status"]')?.textContent ?? ""`)).startsWith("32 × 32")));
// A window repaints whole as the focus moves; the screen is read until both show their pages.
const look = async (label) => (await testHost("windowState", { label })).screen;
const m = await waitUntil(async () => { const s = await look("main"); return s.colours > 50 && s; }, 10000) || (await look("main"));
const p = await waitUntil(async () => { const s = await look("animation-preview"); return s.colours > 20 && s; }, 10000) || (await look("animation-preview"));
check("the preview sits right of the editor, apart from it", p.x >= m.x + m.width && p.x + p.width <= 1920, { m, p });
check("the editor paints", m.colours > 50, m);
check("the preview paints", p.colours > 20, p);

const pin = `document.querySelector('button[aria-label="预览窗口置顶"]')`;
await preview(`${pin}.click(); return true`);
check("the pin says it failed", await waitUntil(async () => (await preview(`return document.querySelector('[role="alert"]')?.textContent ?? ""`)) === "置顶设置失败，请重试。", 10000));
const after = await preview(`return { pressed: ${pin}.getAttribute("aria-pressed"), disabled: ${pin}.disabled }`);
check("and stays unpinned, ready to retry", after.pressed === "false" && after.disabled === false, after);
check("the window is not on top", (await testHost("windowState", { label: "animation-preview" })).above === false);
return result();
