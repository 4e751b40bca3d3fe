// A clipboard PNG that declares 100000 x 100000 pixels is refused from its
// header: the limit message, and no memory spent on its pixels.
// setup: xclip -selection clipboard -t image/png -i "$E2E_DIR/../fixtures/png/huge-100000x100000.png" >/dev/null 2>&1
const before = await testHost("processMemory");
const answer = await call("read_clipboard_image");
const after = await testHost("processMemory");
check("refused with the limit code", answer.body === "CLIPBOARD_IMAGE_LIMIT", answer);
check("the peak memory barely moved", after.peakKiB - before.peakKiB < 32 * 1024, { before, after });
return result();
