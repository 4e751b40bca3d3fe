// The clipboard service round-trips an image exactly, alpha included.
check("RGBA survives the system clipboard", (await testHost("clipboardRoundTrip")) === true);
return result();
