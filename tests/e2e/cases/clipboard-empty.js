// An empty clipboard and one that holds only text both answer null.
const empty = await call("read_clipboard_image");
check("empty clipboard: null", empty.body === "null", empty);
// xclip serves the case file itself as text.
const offered = await testHost("xclip", { mode: "in", target: "UTF8_STRING", path: "@FILES@/../script.js" });
check("text offered", offered.status === 0, offered);
const text = await call("read_clipboard_image");
check("text only: null", text.body === "null", text);
return result();
