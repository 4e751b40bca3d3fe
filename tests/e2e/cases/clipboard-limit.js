// A clipboard PNG that declares 100000 x 100000 pixels is refused from its
// header: the limit code, the editor's limit message, and no memory spent on
// its pixels.
// setup: xclip -selection clipboard -t image/png -i "$E2E_DIR/../fixtures/png/huge-100000x100000.png" >/dev/null 2>&1
const before = await testHost("processMemory");
const answer = await call("read_clipboard_image");
check("refused with the limit code", answer.body === "CLIPBOARD_IMAGE_LIMIT", answer);

await waitUntil(() => document.querySelector(".language-button"));
if (document.documentElement.lang !== "en") document.querySelector(".language-button").click();
const button = document.querySelector("nav.file-actions .system-clipboard-button");
await waitUntil(() => document.documentElement.lang === "en" && button && !button.disabled);
button.click();
await waitUntil(() => document.querySelector("dialog.clipboard-modal"));
document.querySelectorAll("dialog.clipboard-modal .clipboard-actions button")[2].click();
const errorText = () => document.querySelector("dialog.error-modal .modal-body")?.textContent ?? "";
check("the editor shows the limit message", await waitUntil(() => errorText().startsWith("Clipboard image is too large or invalid")), errorText());

const after = await testHost("processMemory");
check("the peak memory barely moved", after.peakKiB - before.peakKiB < 32 * 1024, { before, after });
return result();
