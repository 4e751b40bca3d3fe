// A PNG that another program put on the clipboard arrives as its pixels; an
// image offered only in another format is refused, not decoded.
// setup: /usr/bin/python3 -c "from PIL import Image; i = Image.new('RGBA', (3, 2)); i.putdata([(255, 0, 0, 255), (0, 255, 0, 128), (0, 0, 255, 0), (10, 20, 30, 40), (200, 100, 50, 255), (1, 2, 3, 4)]); i.save('pic.png')"
// setup: xclip -selection clipboard -t image/png -i pic.png >/dev/null 2>&1
// setup: /usr/bin/convert pic.png pic.bmp
const answer = await call("read_clipboard_image");
check("the image is answered", JSON.stringify(JSON.parse(answer.body)) === JSON.stringify({
  width: 3, height: 2,
  rgba: [255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40, 200, 100, 50, 255, 1, 2, 3, 4],
}), answer);
const bmp = await testHost("xclip", { mode: "in", target: "image/bmp", path: "@FILES@/pic.bmp" });
check("a BMP offered", bmp.status === 0, bmp);
const refused = await call("read_clipboard_image");
check("a BMP is refused", refused.body === "CLIPBOARD_FAILED: The clipboard image is offered as image/bmp, not as PNG", refused);
return result();
