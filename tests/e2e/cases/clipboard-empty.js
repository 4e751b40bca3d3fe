// An empty clipboard and one that holds only text both answer null, and the
// editor's paste says there is no image.
const errorText = () => document.querySelector("dialog.error-modal .modal-body")?.textContent;
const pasteFromEditor = async () => {
  const button = document.querySelector("nav.file-actions .system-clipboard-button");
  await waitUntil(() => button && !button.disabled);
  button.click();
  await waitUntil(() => document.querySelector("dialog.clipboard-modal"));
  document.querySelectorAll("dialog.clipboard-modal .clipboard-actions button")[2].click();
  return waitUntil(() => errorText());
};

const empty = await call("read_clipboard_image");
check("empty clipboard: null", empty.body === "null", empty);
await waitUntil(() => document.querySelector(".language-button"));
if (document.documentElement.lang !== "en") document.querySelector(".language-button").click();
check("the editor speaks English", await waitUntil(() => document.documentElement.lang === "en"));
check("paste shows a message", await pasteFromEditor());
check("the message is clipboardEmpty", errorText().startsWith("No supported image is available on the clipboard."), errorText());
document.querySelector("dialog.error-modal .modal-actions button").click();
await waitUntil(() => !errorText());

// xclip serves the case file itself as text.
const offered = await testHost("xclip", { mode: "in", target: "UTF8_STRING", path: "@FILES@/../script.js" });
check("text offered", offered.status === 0, offered);
const text = await call("read_clipboard_image");
check("text only: null", text.body === "null", text);
check("paste of text shows the same message", (await pasteFromEditor()) && errorText().startsWith("No supported image"), errorText());
return result();
