import { describe, expect, it } from "vitest";
import { recordText } from "../settings/settings-record";
import { ONION_CONCERN, parseOnionSettings } from "./onion-settings";
import { DEFAULT_ONION } from "./overlays";

describe("parseOnionSettings", () => {
  const good = recordText(ONION_CONCERN, { previous: 2, next: 1, opacity: 40, style: "original" });

  it("gives a copy of the defaults for nothing stored", () => {
    const settings = parseOnionSettings(null);
    expect(settings).toEqual(DEFAULT_ONION);
    expect(settings).not.toBe(DEFAULT_ONION);
  });

  it("reads a written record with its keys in order", () => {
    expect(good).toBe('{"version":1,"settings":{"previous":2,"next":1,"opacity":40,"style":"original"}}');
    expect(parseOnionSettings(good)).toEqual({ previous: 2, next: 1, opacity: 40, style: "original" });
  });

  it.each([
    ["a fifth key", '{"version":1,"settings":{"previous":1,"next":0,"opacity":25,"style":"tinted","extra":1}}'],
    ["version 2", '{"version":2,"settings":{"previous":1,"next":0,"opacity":25,"style":"tinted"}}'],
    ["both sides 0", '{"version":1,"settings":{"previous":0,"next":0,"opacity":25,"style":"tinted"}}'],
    ["settings a list", '{"version":1,"settings":[1,0,25,"tinted"]}'],
    ["not JSON", "{nope"],
    ["too long", `{"version":1,"settings":{"previous":1,"next":0,"opacity":25,"style":"tinted"}}${" ".repeat(2048)}`],
  ])("refuses %s", (_name, text) => expect(() => parseOnionSettings(text)).toThrow("onionInvalid"));
});
