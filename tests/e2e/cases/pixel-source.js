// Reference images through the real channel: the open dialog and its filter,
// a photo turned upright by its EXIF orientation, the kind told by the bytes,
// resizing, and a release answered in place after which the id has expired.
// setup: cp "$E2E_DIR/../fixtures/pixel-source/orientation-6.jpg" photo.jpg
// setup: cp "$E2E_DIR/../fixtures/pixel-source/jpeg-named.png" jpeg-named.png
// setup: cp "$E2E_DIR/../fixtures/pixel-source/gif-named.png" gif-named.png
const json = (answer) => (answer.status === 200 ? JSON.parse(answer.body) : { failed: answer.body });
const pixel = (image, x, y) => image.rgba.slice((y * image.width + x) * 4, (y * image.width + x) * 4 + 4);
const near = (a, b) => a.every((v, i) => Math.abs(v - b[i]) <= 3);

await testHost("queueDialogAnswers", { answers: [null, "@FILES@/photo.jpg", "@FILES@/jpeg-named.png", "@FILES@/gif-named.png"] });
const cancelled = await call("open_pixel_source");
check("a cancelled dialog answers null", cancelled.status === 200 && cancelled.body === "null", cancelled);

const photo = json(await call("open_pixel_source"));
check("the photo is upright: 200 x 100 stored, orientation 6", photo.width === 100 && photo.height === 200, photo);
check("ids count on after a cancel", photo.id === 2, photo.id);
check("the name is the file's stem", photo.name === "photo", photo.name);
check("the preview is the whole photo", photo.preview.width === 100 && photo.preview.height === 200 && photo.preview.rgba.length === 100 * 200 * 4);
check("the marker stored top-left shows top-right", near(pixel(photo.preview, 99, 0), [255, 0, 0, 255]) && !near(pixel(photo.preview, 0, 0), [255, 0, 0, 255]),
  [pixel(photo.preview, 99, 0), pixel(photo.preview, 0, 0)]);
check("the record's keys are in order", JSON.stringify(Object.keys(photo)) === '["id","name","width","height","preview"]');
const log = await testHost("dialogLog");
check("one open filter for PNG and JPEG", log[0].kind === "open" && JSON.stringify(log[0].filters) === '[{"name":"PNG / JPEG","extensions":["png","jpg","jpeg"]}]', log[0]);

const jpegNamedPng = json(await call("open_pixel_source"));
check("a JPEG named .png opens", jpegNamedPng.id === 3 && jpegNamedPng.width === 8, jpegNamedPng);
const gif = await call("open_pixel_source");
check("a GIF named .png is refused", gif.status !== 200 && gif.body === "pixelSourceInvalid", gif);

const resized = json(await call("resize_pixel_source", { id: 3, width: 4, height: 2, method: "smooth" }));
check("the held source resizes", resized.width === 4 && resized.height === 2 && JSON.stringify(Object.keys(resized)) === '["width","height","rgba"]', resized);
const older = await call("resize_pixel_source", { id: 2, width: 4, height: 2, method: "smooth" });
check("an older id has expired", older.body === "pixelSourceExpired", older);
const badMethod = await call("resize_pixel_source", { id: 3, width: 4, height: 2, method: "Smooth" });
check("a method in another case is refused", badMethod.body === "pixelOptionsInvalid", badMethod);

const other = await call("release_pixel_source", { id: 99 });
check("releasing another id answers null", other.status === 200 && other.body === "null", other);
check("and keeps the source", (await call("resize_pixel_source", { id: 3, width: 1, height: 1, method: "nearest" })).status === 200);
const released = await call("release_pixel_source", { id: 3 });
check("releasing the held id answers null", released.status === 200 && released.body === "null", released);
const expired = await call("resize_pixel_source", { id: 3, width: 4, height: 2, method: "smooth" });
check("release then resize is expired", expired.status !== 200 && expired.body === "pixelSourceExpired", expired);
const badId = await call("release_pixel_source", { id: "3" });
check("an id as text is an argument error", badId.status !== 200 && badId.body.includes("`id`"), badId);
return result();
