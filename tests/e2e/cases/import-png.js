// open_png on PNG files written by ImageMagick and Pillow (tests/fixtures/png),
// through the real dialog layer and channel: the sizes at the limits, the
// refusals, the normalised pixels, and a 70 MB file refused unread.
// setup: cp "$E2E_DIR"/../fixtures/png/*.png . && cp rgb8.png sprite.sheet.png
// setup: cp rgb8.png big.png && truncate -s 70000000 big.png
const open = async (file) => {
  await testHost("queueDialogAnswers", { answers: [file === null ? null : `@FILES@/${file}`] });
  const answer = await call("open_png");
  return { ...answer, json: answer.status === 200 ? JSON.parse(answer.body) : null };
};

const cancelled = await open(null);
check("a cancelled dialog answers null", cancelled.status === 200 && cancelled.json === null, cancelled);
const log = await testHost("dialogLog");
check("one PNG filter", filtersOf(log[0]) === "PNG: png", log);

const sheet = await open("sheet-8192x512.png");
check("8192x512 is accepted", sheet.json?.width === 8192 && sheet.json?.height === 512 && sheet.json?.rgba.length === 8192 * 512 * 4,
  { status: sheet.status, body: String(sheet.body).slice(0, 80) });
check("keys in order", Object.keys(sheet.json ?? {}).join() === "name,width,height,rgba");

for (const file of ["wide-8193x1.png", "tall-4096x1025.png", "animated-2x2.png", "big.png"]) {
  const refused = await open(file);
  check(`${file} is refused as a limit`, refused.status !== 200 && refused.body === "PNG_IMPORT_LIMIT", refused);
}

const expectations = [
  ["palette-1bit-trns.png", [10, 20, 30, 255, 200, 100, 50, 0]],
  ["rgb16.png", [0x80, 0x12, 0xff, 255, 0x00, 0x7f, 0xfe, 255]],
  ["grey16-trns.png", [0x12, 0x12, 0x12, 0, 0x12, 0x12, 0x12, 255]],
  ["grey-2bit.png", [0, 0, 0, 255, 85, 85, 85, 255]],
];
for (const [file, first] of expectations) {
  const image = await open(file);
  check(`${file} pixels`, JSON.stringify(image.json?.rgba.slice(0, 8)) === JSON.stringify(first), image.json?.rgba.slice(0, 8) ?? image);
}

const plain = await open("plain-13x11.png");
const adam7 = await open("adam7-13x11.png");
check("Adam7 equals plain", plain.json !== null && JSON.stringify(plain.json.rgba) === JSON.stringify(adam7.json?.rgba));

const truncated = await open("truncated.png");
check("a truncated file answers the decoder's text", truncated.status !== 200 && truncated.body === "PNG data ends too early", truncated);

const named = await open("sprite.sheet.png");
check("the name is the stem", named.json?.name === "sprite.sheet", named.json?.name);
return result();
