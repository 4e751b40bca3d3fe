// The header's export button: the current frame of the startup project,
// composited from its visible layers (the hidden one left out), goes through the
// save dialog into a PNG that decodes with zlib alone to the exact bytes.
// setup: printf '{"format":"kadro","version":5,"name":"Hero","width":2,"height":1,"layers":[{"id":"L0","name":"","visible":true,"locked":false,"opacity":1},{"id":"L1","name":"","visible":true,"locked":false,"opacity":1},{"id":"L2","name":"","visible":false,"locked":false,"opacity":1}],"frames":[{"id":"F0","durationMs":100,"cels":[[65535,16711935],[4278190335,0],[4294967295,4294967295]]}]}' > hero.vintra
// args: hero.vintra
// verify: python3 "$E2E_DIR/decode_png.py" frame.png 2 1 255,0,0,255,0,255,0,255
const exportButton = () => document.querySelector(".header-end .export-button");
check("startup project opened", await waitUntil(() => textOf(".document-name") === "hero"), textOf(".document-name"));
await waitUntil(() => !exportButton().disabled);
await testHost("queueDialogAnswers", { answers: [null, "@FILES@/frame"] });
const status = () => textOf(".status-text");
// One export at a time: wait until the dialog was asked for and the action has ended.
const exportOnce = async (dialogs) => {
  exportButton().click();
  const end = Date.now() + 20000;
  while (Date.now() < end && (await testHost("dialogLog")).length < dialogs) await sleep(50);
  await waitUntil(() => !exportButton().disabled && status() !== "正在处理…");
};
await exportOnce(1);
check("a cancelled dialog keeps the status", status() === "项目已打开", status());
await exportOnce(2);
check("the status says the PNG was written", status() === "PNG 已导出", status());
check("no error", !document.querySelector(".error-modal"), textOf(".error-modal"));
const log = await testHost("dialogLog");
check("PNG dialog named after the project",
  log.length === 2 && log[1].kind === "save" && log[1].defaultName === "Hero" && filtersOf(log[1]) === "PNG: png", log);
return result();
