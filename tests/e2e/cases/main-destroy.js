// expect: exit — destroying "main" takes the preview with it and the program ends.
await testHost("openPreview", { session: SESSION });
await waitForPage("animation-preview", "app://localhost/preview.html");
// The preview listens for close requests, so only a destroy can take it down.
await inWindow("animation-preview", `await window.webkit.messageHandlers.window.postMessage({ operation: "listenCloseRequested", listen: true }); return true;`);
await windowOp("destroy");
await new Promise(() => {});
