// PNG export: the size checks come before any dialog, a completed name that
// names an existing file is questioned, and the file written decodes with
// Python's zlib (not with our encoder's library) to the exact bytes.
// verify: /usr/bin/python3 "$E2E_DIR/decode_png.py" out.png 5 3 11,48,85,0,159,196,233,3,51,88,125,0,199,236,17,43,91,128,165,0,239,20,57,83,131,168,205,0,23,60,97,123,171,208,245,0,63,100,137,163,211,248,29,0,103,140,177,203,251,32,69,0,143,180,217,243,35,72,109,0
const rgba = [];
for (let i = 0; i < 5 * 3 * 4; i++) rgba.push((i * 37 + (i % 4 === 3 ? 0 : 11)) % 256);
for (let i = 3; i < rgba.length; i += 8) rgba[i] = 0; // transparent, colours kept
const refused = [];
for (const [width, height, length] of [[65536, 129, 4], [0, 1, 0], [1, 1, 3]]) {
  refused.push(await call("export_png", { name: "x", width, height, rgba: new Array(length).fill(0) }));
}
check("bad sizes refused", refused.every((a) => a.status !== 200 && a.body === "Invalid RGBA buffer"), refused);
check("no dialog for them", (await testHost("dialogLog")).length === 0);
await testHost("queueDialogAnswers", { answers: [null, "@FILES@/out"] });
const cancelled = await call("export_png", { name: "", width: 5, height: 3, rgba });
check("cancel answers false", cancelled.status === 200 && cancelled.body === "false", cancelled);
const written = await call("export_png", { name: "", width: 5, height: 3, rgba });
check("written", written.status === 200 && written.body === "true", written);
let log = await testHost("dialogLog");
check("dialog proposes Untitled with the PNG filter",
  log.length === 2 && log[0].proposedName === "Untitled.png" && filtersOf(log[0]) === "PNG: png", log);

// "out" completes to "out.png", which now exists: the dialog asks before replacing it;
// after a no the chooser comes back with the completed name.
await testHost("queueDialogAnswers", { answers: ["@FILES@/out", false, null] });
const kept = await call("export_png", { name: "", width: 5, height: 3, rgba });
log = await testHost("dialogLog");
check("no keeps the file and shows the chooser again", kept.body === "false" && log.length === 5 &&
  log[3].kind === "replace" && log[3].name === "out.png" && log[4].kind === "save" && log[4].proposedName === "out.png", [kept, log]);
await testHost("queueDialogAnswers", { answers: ["@FILES@/out", true] });
const replaced = await call("export_png", { name: "", width: 5, height: 3, rgba });
log = await testHost("dialogLog");
check("yes replaces it", replaced.body === "true" && log.length === 7 && log[6].kind === "replace", [replaced, log]);
return result();
