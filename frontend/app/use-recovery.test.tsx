// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { ActionRunner } from "./action-runner";
import { setupI18n, type MessageKey } from "../i18n";
import type { Project } from "../model/document";
import { EditorEngine } from "../model/engine";
import { testProject } from "../model/engine-fixtures";
import { serializeProject } from "../model/project-format";
import type { RecoveryList, RecoveryStore } from "../files/recovery-types";
import { useRecovery, type RecoveryState } from "./use-recovery";

beforeAll(() => {
  setupI18n("en");
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

/** A loaded machine runs the whole page suite at once. */
const PATIENCE = { timeout: 10_000 };
const OTHER = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";

function restoredProject(): Project {
  const doc = testProject(2, 1, 4, 4);
  doc.name = "left behind";
  doc.frames[1].cels[0][3] = 0xff00ffff;
  return doc;
}

function memoryStore(listing: (ownId: string) => RecoveryList | Promise<RecoveryList>) {
  let ownId = "";
  const written: string[] = [];
  const removed: string[] = [];
  const store: RecoveryStore = {
    writeDocument: async (id) => void written.push(id),
    list: async () => {
      await Promise.resolve(); // the harness learns the window's own id first
      return listing(ownId);
    },
    has: async (id) => written.includes(id),
    read: async (id) => (id === OTHER ? serializeProject(restoredProject()) : null),
    write: async () => undefined,
    remove: async (id) => void removed.push(id),
  };
  return { store, written, removed, setOwnId: (id: string) => (ownId = id) };
}

function Harness(props: { engine: EditorEngine; store: RecoveryStore; runner: ActionRunner; log: string[]; expose(state: RecoveryState): void }) {
  const state = useRecovery({
    engine: props.engine,
    store: props.store,
    busy: false,
    runAction: (action) => props.runner.run(action),
    guardUnsaved: (action) => void action(),
    setStatus: (key: MessageKey) => props.log.push(`status ${key}`),
    forgetFile: () => props.log.push("forget file"),
  });
  props.expose(state);
  return (
    <>
      {state.notice}
      {state.dialog}
      <span data-testid="draft">{state.draftText}</span>
    </>
  );
}

function mount(listing: Parameters<typeof memoryStore>[0]) {
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  const engine = new EditorEngine(testProject());
  const memory = memoryStore(listing);
  const log: string[] = [];
  const runner = new ActionRunner(() => undefined, (key) => log.push(`error ${key}`));
  let state!: RecoveryState;
  render(<Harness engine={engine} store={memory.store} runner={runner} log={log} expose={(s) => (state = s)} />);
  memory.setOwnId(state.autosaver!.id);
  return { engine, memory, log, state: () => state };
}

describe("useRecovery", () => {
  it("offers other windows' drafts only, and restores one as an unsaved document with no file", async () => {
    const { engine, memory, log, state } = mount((own) => ({
      records: [
        { id: own, name: "mine", updatedAt: 2 },
        { id: OTHER, name: "left behind", updatedAt: 1 },
      ],
      unreadable: 0,
      truncated: false,
    }));
    await screen.findByText("1 recovery copies found", undefined, PATIENCE);
    fireEvent.click(screen.getByRole("button", { name: "View copies" }));
    const entries = document.querySelectorAll(".recovery-record");
    expect(entries).toHaveLength(1);
    fireEvent.click(within(entries[0] as HTMLElement).getByRole("button", { name: "Restore" }));

    await waitFor(() => expect(log).toContain("status restored"), PATIENCE);
    expect(state().dialogOpen).toBe(false);
    expect(log).toEqual(["forget file", "status restored"]);
    expect(engine.document).toEqual(restoredProject());
    expect(engine.dirty).toBe(true);
    expect(memory.written).toEqual([state().autosaver!.id]);
  });

  it("deletes a draft and lists again", async () => {
    let records = [{ id: OTHER, name: "x", updatedAt: 1 }];
    const { memory, state } = mount(() => ({ records, unreadable: 0, truncated: false }));
    await screen.findByText("1 recovery copies found", undefined, PATIENCE);
    fireEvent.click(screen.getByRole("button", { name: "View copies" }));
    fireEvent.click(screen.getByRole("button", { name: "Delete" }));
    records = [];
    fireEvent.click(screen.getAllByRole("button", { name: "Delete" })[0]);
    await screen.findByText("No recovery copies.", undefined, PATIENCE);
    // Beside it, only this window's own draft may have been removed (the clean start's flush).
    expect(memory.removed.filter((id) => id !== state().autosaver!.id)).toEqual([OTHER]);
    expect(document.querySelector(".recovery-banner")).toBeNull();
  });

  it("reports a failed listing and lists again on Retry", async () => {
    let fail = true;
    mount(() => {
      if (fail) throw new Error("Permission denied (os error 13)");
      return { records: [], unreadable: 0, truncated: false };
    });
    const banner = await screen.findByRole("alert", undefined, PATIENCE);
    expect(banner.textContent).toContain("Recovery copies cannot be read or written");
    fail = false;
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Retry" })));
    await waitFor(() => expect(document.querySelector(".recovery-banner")).toBeNull(), PATIENCE);
  });

  it("reports a restore that finds no draft through the action runner, leaving the document", async () => {
    const missing = "ffffffff-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
    const { engine, log } = mount(() => ({ records: [{ id: missing, name: "gone", updatedAt: 1 }], unreadable: 0, truncated: false }));
    const before = engine.document;
    await screen.findByText("1 recovery copies found", undefined, PATIENCE);
    fireEvent.click(screen.getByRole("button", { name: "View copies" }));
    fireEvent.click(screen.getByRole("button", { name: "Restore" }));
    await waitFor(() => expect(log).toEqual(["error errorBody"]), PATIENCE);
    expect(engine.document).toBe(before);
  });
});
