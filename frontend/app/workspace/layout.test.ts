import { describe, expect, it } from "vitest";
import { DEFAULT_WORKSPACE, effectiveLayout, type WorkspaceLayout } from "./layout";

const layout = (changes: Partial<WorkspaceLayout> = {}): WorkspaceLayout => ({ ...DEFAULT_WORKSPACE, ...changes });

describe("effective workspace sizes", () => {
  it.each([
    ["a 1280 px window allows the widest inspector", layout({ inspectorWidth: 420 }), 1280, 800, { inspectorMax: 420, inspectorWidth: 420 }],
    ["a 700 px window pins the inspector to its minimum", layout({ inspectorWidth: 420 }), 700, 800, { inspectorMax: 220, inspectorWidth: 220 }],
    ["automatic width on a wide workspace", layout(), 1280, 800, { inspectorWidth: 284 }],
    ["automatic width at exactly 1100 px", layout(), 1100, 800, { inspectorWidth: 254 }],
    ["a 200 px drawing column forces a 54 px timeline", layout({ timelineHeight: 300 }), 1280, 200, { timelineMin: 54, timelineMax: 54, timelineHeight: 54 }],
    ["the preference comes back when the window grows", layout({ timelineHeight: 300 }), 1280, 700, { timelineMin: 148, timelineMax: 360, timelineHeight: 300 }],
    ["nothing is left for the timeline in a tiny column", layout(), 1280, 100, { timelineMax: 0, timelineMin: 0, timelineHeight: 0 }],
  ])("%s", (_, preferred, width, height, expected) => {
    expect(effectiveLayout(preferred, width, height)).toMatchObject(expected);
  });
});
