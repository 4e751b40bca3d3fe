// What vintra writes to the system clipboard another program reads as a PNG
// of exactly those pixels (a transparent pixel keeps its colour bytes), and
// vintra reads it back; writes that break the limits leave the clipboard as it was.
// verify: /usr/bin/python3 "$E2E_DIR/decode_png.py" copied.png 3 2 5,34,63,92,121,150,179,0,237,10,39,68,97,126,155,184,213,242,15,255,73,102,131,160
const rgba = [5, 34, 63, 92, 121, 150, 179, 0, 237, 10, 39, 68, 97, 126, 155, 184, 213, 242, 15, 255, 73, 102, 131, 160];
const written = await call("write_clipboard_image", { width: 3, height: 2, rgba });
check("write answers null", written.body === "null", written);
const xclip = await testHost("xclip", { mode: "out", target: "image/png", path: "@FILES@/copied.png" });
check("another program reads the image", xclip.status === 0, xclip);

const readBack = async () => JSON.parse((await call("read_clipboard_image")).body);
check("vintra reads its own image back", JSON.stringify(await readBack()) === JSON.stringify({ width: 3, height: 2, rgba }));

const refused = [
  { width: 0, height: 1, rgba: [] },
  { width: 8193, height: 1, rgba: [] },
  { width: 4096, height: 1025, rgba: [] },
  { width: 1, height: 1, rgba: [1, 2, 3] },
];
for (const args of refused) {
  const answer = await call("write_clipboard_image", args);
  check(`${args.width} x ${args.height} with ${args.rgba.length} bytes is refused`, answer.body === "CLIPBOARD_IMAGE_LIMIT", answer);
}
check("the refused writes left the image", JSON.stringify(await readBack()) === JSON.stringify({ width: 3, height: 2, rgba }));
return result();
