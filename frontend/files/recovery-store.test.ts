import { describe, expect, it } from "vitest";
import { testProject } from "../model/engine-fixtures";
import { parseProjectUtf8 } from "../model/project-format";
import { createDesktopRecoveryStore } from "./recovery-store";

const ID = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";

describe("desktop recovery store", () => {
  it("calls the host's recovery commands, a draft as raw project bytes with its id header", async () => {
    const calls: [string, unknown][] = [];
    const answers: Record<string, unknown> = {
      list_recoveries: { records: [], unreadable: 2, truncated: true },
      read_recovery: "{\"format\":\"kadro\"}",
    };
    const store = createDesktopRecoveryStore((async (command: string, args?: unknown) => {
      calls.push([command, args]);
      return answers[command] ?? null;
    }) as never);

    const doc = testProject(2, 2, 3, 3);
    doc.name = "walk";
    await store.writeDocument!(ID, doc);
    expect(await store.list()).toEqual({ records: [], unreadable: 2, truncated: true });
    expect(await store.read(ID)).toBe("{\"format\":\"kadro\"}");
    await store.write(ID, "text", "walk");
    await store.remove(ID);

    expect(calls.map(([command]) => command)).toEqual([
      "write_recovery_bytes",
      "list_recoveries",
      "read_recovery",
      "write_recovery",
      "delete_recovery",
    ]);
    const raw = calls[0][1] as { body: Uint8Array; headers: Record<string, string> };
    expect(raw.headers).toEqual({ "x-kadro-recovery-id": ID });
    expect(raw.body).toBeInstanceOf(Uint8Array);
    expect(parseProjectUtf8(raw.body)).toEqual(doc);
    expect(calls.slice(2).map(([, args]) => args)).toEqual([{ id: ID }, { id: ID, content: "text" }, { id: ID }]);
  });

  const listing = (ids: string[], truncated: boolean) => ({
    records: ids.map((id) => ({ id, name: "n", updatedAt: 0 })),
    unreadable: 0,
    truncated,
  });
  const OTHERS = Array.from({ length: 20 }, (_, n) => `${n.toString(16).padStart(8, "0")}-0000-4000-8000-000000000000`);
  it.each([
    ["listed", listing([ID], false), true, ["list_recoveries"]],
    ["not listed, the listing whole", listing([], false), false, ["list_recoveries"]],
    // Twenty newer drafts (or two hundred broken ones) come first: kept, and never read.
    ["not listed, the listing stopped early", listing([], true), true, ["list_recoveries"]],
    ["not listed, twenty others listed and more left", listing(OTHERS, true), true, ["list_recoveries"]],
    ["not listed, twenty others listed and none left", listing(OTHERS, false), false, ["list_recoveries"]],
  ] as const)("looks a draft up by its id: %s", async (_, list, found, commands) => {
    const calls: string[] = [];
    const store = createDesktopRecoveryStore((async (command: string) => {
      calls.push(command);
      if (command === "list_recoveries") return list;
      throw new Error(`unexpected ${command}`);
    }) as never);
    expect(await store.has(ID)).toBe(found);
    expect(calls).toEqual(commands);
  });
});
