// expect: exit — closing the editor takes the preview with it and the program ends.
// The preview is opened by the editor's button; the editor's page answers the
// close request of its clean document by destroying its window.
const openButton = () => document.querySelector('button[aria-label="打开独立预览"]');
await waitUntil(() => openButton() && !openButton().disabled);
openButton().click();
await waitForPage("animation-preview", "app://localhost/preview.html?session=");
// The preview listens for close requests, so only a destroy can take it down.
await inWindow("animation-preview", `await window.webkit.messageHandlers.window.postMessage({ operation: "listenCloseRequested", listen: true }); return true;`);
await testHost("requestClose", { label: "main" });
await new Promise(() => {});
