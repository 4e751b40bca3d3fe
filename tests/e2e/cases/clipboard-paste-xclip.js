// A PNG that another program put on the clipboard arrives as its pixels.
// setup: /usr/bin/python3 -c "from PIL import Image; i = Image.new('RGBA', (3, 2)); i.putdata([(255, 0, 0, 255), (0, 255, 0, 128), (0, 0, 255, 0), (10, 20, 30, 40), (200, 100, 50, 255), (1, 2, 3, 4)]); i.save('pic.png')"
// setup: xclip -selection clipboard -t image/png -i pic.png >/dev/null 2>&1
const answer = await call("read_clipboard_image");
check("the image is answered", JSON.stringify(JSON.parse(answer.body)) === JSON.stringify({
  width: 3, height: 2,
  rgba: [255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40, 200, 100, 50, 255, 1, 2, 3, 4],
}), answer);
return result();
