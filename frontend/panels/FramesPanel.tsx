/**
 * The timeline: one card per frame, the frame selection, reordering by
 * buttons, keys and drag and drop, the shared duration field, frame flips and
 * the choice of the tag playback follows. Every change goes through the
 * root's `edit`, so it is refused while an action runs and stops playback.
 *
 * The panel is split so that a playback step re-renders only the strip, and
 * through it only the cards whose own values changed: cards are memoised and
 * get plain values and one stable set of handlers; the controls above follow
 * the engine and the flags, not the step.
 */
import {
  ArrowLeft,
  ArrowRight,
  CheckCheck,
  ChevronDown,
  Copy,
  FlipHorizontal2,
  FlipVertical2,
  Minimize2,
  Pause,
  Play,
  Plus,
  Tags,
  Trash2,
} from "lucide-react";
import { cloneElement, memo, useDeferredValue, useEffect, useLayoutEffect, useMemo, useRef, useState, type DragEvent, type KeyboardEvent, type MouseEvent, type RefObject } from "react";
import { useTranslation } from "react-i18next";
import { useEngineRevision } from "../ui/use-engine";
import { ToolbarButton } from "../ui/ToolbarButton";
import { NativeSelect } from "../ui/NativeSelect";
import { isImeComposing, isTextInputTarget } from "../ui/input-checks";
import { revealSideways, useSidewaysWheel } from "../ui/sideways-wheel";
import { PixelCanvas } from "../canvas/PixelCanvas";
import { MAX_FRAME_DURATION_MS, MIN_FRAME_DURATION_MS } from "../model/document";
import type { EditorEngine } from "../model/engine";
import type { FrameFlipScope } from "../model/ops/canvas";
import { CardVisibility } from "./card-visibility";
import { useCommitField } from "./commit-field";
import { FRAME_DRAG_TYPE, acceptedDragId, dragOffers, dragPayload } from "./drag-data";
import { commonDurationText, frameClickMode, frameCounter, integerInRange, selectionKey, stepTarget } from "./timeline-input";
import "../styles/panels.css";

export interface FramesPanelProps {
  engine: EditorEngine;
  busy: boolean;
  playing: boolean;
  /** Id of the frame playback shows. */
  playingId: string;
  onPlay(): void;
  edit(change: () => void): void;
  thumbnailSize?: number;
  onCollapse?: () => void;
  /** The effective playback tag, empty for all frames. */
  activeTag: string;
  onTagChange(id: string): void;
  onTags(): void;
}

/** The most cards another document's strip builds in the task that shows the document; a few cost little. */
const CARDS_BUILT_AT_ONCE = 32;

interface CardHandlers {
  click(index: number, event: MouseEvent): void;
  dragStart(index: number, id: string, event: DragEvent): void;
  dragOver(id: string, event: DragEvent): void;
  dragLeave(id: string, event: DragEvent): void;
  drop(index: number, event: DragEvent): void;
  dragEnd(): void;
}

interface FrameCardProps {
  engine: EditorEngine;
  frameId: string;
  index: number;
  durationMs: number;
  selected: boolean;
  current: boolean;
  playing: boolean;
  tagged: boolean;
  tagNames: string;
  dropTarget: boolean;
  busy: boolean;
  draggable: boolean;
  thumbnailSize: number;
  handlers: CardHandlers;
  visibility: CardVisibility;
}

const FrameCard = memo(function FrameCard(props: FrameCardProps) {
  const { engine, frameId, index, durationMs, selected, current, playing, tagged, tagNames, dropTarget, busy, draggable, thumbnailSize, handlers, visibility } =
    props;
  const thumbRef = useRef<HTMLSpanElement>(null);
  const [near, setNear] = useState(!visibility.observes);
  useLayoutEffect(() => visibility.watch(thumbRef.current!, setNear), [visibility]);
  const classes = ["frame-card", selected && "selected", current && "current", playing && "playing", dropTarget && "drop-target"]
    .filter(Boolean)
    .join(" ");
  return (
    <button
      type="button"
      className={classes}
      data-frame-id={frameId}
      data-tagged={tagged ? "true" : "false"}
      aria-pressed={selected}
      aria-current={current ? "true" : undefined}
      title={tagNames || undefined}
      disabled={busy}
      draggable={draggable}
      onClick={(event) => handlers.click(index, event)}
      onDragStart={(event) => handlers.dragStart(index, frameId, event)}
      onDragOver={(event) => handlers.dragOver(frameId, event)}
      onDragLeave={(event) => handlers.dragLeave(frameId, event)}
      onDrop={(event) => handlers.drop(index, event)}
      onDragEnd={handlers.dragEnd}
    >
      <span className="frame-thumb" aria-hidden="true" ref={thumbRef}>
        {near && <PixelCanvas engine={engine} preview thumbnail thumbnailSize={thumbnailSize} frameId={frameId} />}
      </span>
      <span className="frame-label">
        <span className="frame-number">
          {index + 1}
          {current && <span className="frame-current-dot" aria-hidden="true" />}
        </span>
        <span className="frame-duration">{durationMs} ms</span>
      </span>
    </button>
  );
});

interface DurationFieldProps {
  engine: EditorEngine;
  edit(change: () => void): void;
  disabled: boolean;
  label: string;
}

/** The duration of the selected frames; typed text survives until the selection or a duration changes. */
function DurationField({ engine, edit, disabled, label }: DurationFieldProps) {
  const { t } = useTranslation();
  const selectedFrames = () => engine.selectedFrameIndices.map((index) => engine.document.frames[index]);
  const frames = selectedFrames();
  const shown = commonDurationText(frames);
  const key = selectionKey(frames);
  const field = useCommitField(shown, key, (text) => {
    // The selection or a duration changed while the field had the focus: the text was meant for other frames.
    if (selectionKey(selectedFrames()) !== key) return;
    const value = integerInRange(text, MIN_FRAME_DURATION_MS, MAX_FRAME_DURATION_MS);
    if (value === null) return;
    edit(() => engine.setSelectedDuration(value));
    // A refused edit (an action running) leaves the durations as they were: show them again.
    return commonDurationText(selectedFrames());
  });

  return (
    <label className="duration-field">
      <span>{label}</span>
      <input
        type="number"
        min={MIN_FRAME_DURATION_MS}
        max={MAX_FRAME_DURATION_MS}
        step={10}
        placeholder={shown === "" ? t("mixedDuration") : undefined}
        aria-label={label}
        disabled={disabled}
        {...field}
      />
      <span className="field-unit">ms</span>
    </label>
  );
}

interface StableCallbacks {
  edit(change: () => void): void;
  onPlay(): void;
  onCollapse(): void;
  onTagChange(id: string): void;
  onTags(): void;
}

interface ControlsProps {
  engine: EditorEngine;
  busy: boolean;
  playing: boolean;
  activeTag: string;
  collapsible: boolean;
  callbacks: StableCallbacks;
}

/** Everything above the strip; it follows the engine and the flags, never the playback step. */
const FramesControls = memo(function FramesControls({ engine, busy, playing, activeTag, collapsible, callbacks }: ControlsProps) {
  const { t } = useTranslation();
  useEngineRevision(engine);
  const [flipScope, setFlipScope] = useState<FrameFlipScope>("layer");
  const { edit, onPlay, onCollapse, onTagChange, onTags } = callbacks;
  const locked = busy || playing;
  const frames = engine.document.frames;
  const tags = engine.document.tags ?? [];
  const selectedCount = engine.selectedFrameCount;
  const multiple = selectedCount > 1;
  const allSelected = selectedCount === frames.length;
  const canFlip = engine.canFlipSelectedFrames(flipScope);
  const flip = (axis: "horizontal" | "vertical") => edit(() => engine.flipSelectedFrames(axis, flipScope));
  const toolbarRef = useRef<HTMLDivElement>(null);
  const selectionBarRef = useRef<HTMLDivElement>(null);
  useSidewaysWheel(toolbarRef);
  useSidewaysWheel(selectionBarRef);

  return (
    <>
      <div className="frames-toolbar" ref={toolbarRef}>
        <h2 className="panel-heading">
          {t("frames")} <span className="frame-count">{frameCounter(frames.length)}</span>
        </h2>
        <ToolbarButton label={t(playing ? "pause" : "play")} active={playing} disabled={busy} onClick={onPlay}>
          {playing ? <Pause aria-hidden="true" size={15} /> : <Play aria-hidden="true" size={15} />}
        </ToolbarButton>
        <ToolbarButton label={t("animationTags")} disabled={busy} onClick={onTags}>
          <Tags aria-hidden="true" size={15} />
        </ToolbarButton>
        <ToolbarButton label={t("addFrame")} disabled={busy || !engine.canAddFrame} onClick={() => edit(() => engine.addFrame())}>
          <Plus aria-hidden="true" size={15} />
        </ToolbarButton>
        <ToolbarButton
          label={t(multiple ? "duplicateSelectedFrames" : "duplicateFrame")}
          disabled={busy || !engine.canDuplicateSelectedFrames}
          onClick={() => edit(() => engine.duplicateSelectedFrames())}
        >
          <Copy aria-hidden="true" size={15} />
        </ToolbarButton>
        <ToolbarButton
          label={t(multiple ? "deleteSelectedFrames" : "deleteFrame")}
          disabled={busy || !engine.canDeleteSelectedFrames}
          onClick={() => edit(() => engine.deleteSelectedFrames())}
        >
          <Trash2 aria-hidden="true" size={15} />
        </ToolbarButton>
        <ToolbarButton
          label={t(multiple ? "moveSelectedFramesEarlier" : "previousPosition")}
          disabled={busy || !engine.canMoveSelectedFrames(-1)}
          onClick={() => edit(() => engine.moveSelectedFrames(-1))}
        >
          <ArrowLeft aria-hidden="true" size={15} />
        </ToolbarButton>
        <ToolbarButton
          label={t(multiple ? "moveSelectedFramesLater" : "nextPosition")}
          disabled={busy || !engine.canMoveSelectedFrames(1)}
          onClick={() => edit(() => engine.moveSelectedFrames(1))}
        >
          <ArrowRight aria-hidden="true" size={15} />
        </ToolbarButton>
        <DurationField engine={engine} edit={edit} disabled={locked} label={t(multiple ? "selectedFramesDuration" : "duration")} />
        {collapsible && (
          <ToolbarButton label={t("collapseTimeline")} disabled={busy} onClick={onCollapse}>
            <ChevronDown aria-hidden="true" size={15} />
          </ToolbarButton>
        )}
        {tags.length > 0 && (
          <NativeSelect
            className="tag-playback-select"
            aria-label={t("tagPlayback")}
            title={t("tagPlayback")}
            value={activeTag}
            disabled={locked}
            onChange={(event) => onTagChange(event.currentTarget.value)}
          >
            <option value="">{t("tagAllFrames")}</option>
            {tags.map((tag) => (
              <option key={tag.id} value={tag.id}>
                {tag.name}
              </option>
            ))}
          </NativeSelect>
        )}
      </div>
      <div className="frames-selection-bar" ref={selectionBarRef}>
        <span className="frame-selection-count" title={t("frameSelectionHelp")}>
          {t("selectedFramesCount", { n: selectedCount })}
        </span>
        <ToolbarButton label={t("selectAllFrames")} disabled={locked || allSelected} onClick={() => edit(() => engine.selectAllFrames())}>
          <CheckCheck aria-hidden="true" size={15} />
        </ToolbarButton>
        <ToolbarButton
          label={t("collapseFrameSelection")}
          disabled={locked || selectedCount === 1}
          onClick={() => edit(() => engine.collapseFrameSelection())}
        >
          <Minimize2 aria-hidden="true" size={15} />
        </ToolbarButton>
        <NativeSelect
          className="frame-flip-scope"
          aria-label={t("frameFlipScope")}
          title={t("frameFlipHint")}
          value={flipScope}
          disabled={locked}
          onChange={(event) => setFlipScope(event.currentTarget.value === "editable" ? "editable" : "layer")}
        >
          <option value="layer">{t("frameFlipCurrentLayer")}</option>
          <option value="editable">{t("frameFlipEditableLayers")}</option>
        </NativeSelect>
        <ToolbarButton label={t("flipSelectedFramesX")} disabled={locked || !canFlip} onClick={() => flip("horizontal")}>
          <FlipHorizontal2 aria-hidden="true" size={15} />
        </ToolbarButton>
        <ToolbarButton label={t("flipSelectedFramesY")} disabled={locked || !canFlip} onClick={() => flip("vertical")}>
          <FlipVertical2 aria-hidden="true" size={15} />
        </ToolbarButton>
        <span className="frame-selection-hint" title={t("frameSelectionHelp")}>
          {t(allSelected && frames.length > 1 ? "keepOneFrameHint" : "frameSelectionHint")}
        </span>
      </div>
    </>
  );
});

interface StripProps {
  engine: EditorEngine;
  busy: boolean;
  playing: boolean;
  playingId: string;
  activeTag: string;
  thumbnailSize: number;
  edit(change: () => void): void;
  stripRef: RefObject<HTMLDivElement | null>;
}

/** The cards; a playback step re-renders this list, and through it only the two cards whose mark moved. */
const FrameStrip = memo(function FrameStrip({ engine, busy, playing, playingId, activeTag, thumbnailSize, edit, stripRef }: StripProps) {
  const { t } = useTranslation();
  const revision = useEngineRevision(engine);
  const [dropTargetId, setDropTargetId] = useState<string | null>(null);
  const locked = busy || playing;
  const live = useRef({ engine, edit, locked });
  live.current = { engine, edit, locked };
  const [visibility] = useState(() => new CardVisibility());
  useLayoutEffect(() => visibility.attach(stripRef.current!), [visibility, stripRef]);

  const handlers = useMemo<CardHandlers>(
    () => ({
      click(index, event) {
        const { engine: e, edit: run } = live.current;
        const mode = frameClickMode(event);
        run(() => e.selectFrame(index, mode));
      },
      dragStart(index, id, event) {
        const { engine: e, edit: run, locked: isLocked } = live.current;
        if (isLocked) {
          event.preventDefault();
          return;
        }
        if (!e.isFrameSelected(index)) run(() => e.selectFrame(index));
        event.dataTransfer.setData(FRAME_DRAG_TYPE, dragPayload(e, id));
        event.dataTransfer.effectAllowed = "move";
      },
      dragOver(id, event) {
        if (live.current.locked || !dragOffers(event.dataTransfer.types, FRAME_DRAG_TYPE)) return;
        event.preventDefault();
        event.dataTransfer.dropEffect = "move";
        setDropTargetId(id);
      },
      dragLeave(id, event) {
        const next = event.relatedTarget;
        if (next instanceof Node && event.currentTarget.contains(next)) return;
        setDropTargetId((current) => (current === id ? null : current));
      },
      drop(index, event) {
        event.preventDefault();
        setDropTargetId(null);
        const { engine: e, edit: run, locked: isLocked } = live.current;
        if (isLocked) return;
        const id = acceptedDragId(e, event.dataTransfer.getData(FRAME_DRAG_TYPE));
        if (id === null) return;
        const from = e.findFrameIndex(id);
        if (from < 0) return;
        run(() => {
          if (!e.isFrameSelected(from)) e.selectFrame(from);
          e.moveSelectedFramesTo(index);
        });
      },
      dragEnd() {
        setDropTargetId(null);
      },
    }),
    [],
  );

  // Another long animation's cards are built in the background, after the task
  // that shows the document: building them all in that task stopped the page
  // for longer than a frame. Until they come the strip is empty.
  const epoch = engine.documentEpoch;
  const builtEpoch = useDeferredValue(epoch);
  const waiting = builtEpoch !== epoch && engine.document.frames.length > CARDS_BUILT_AT_ONCE;
  // The cards follow the start and end of an action in a render of their own:
  // restyling a long animation's every card in the task that shows the busy
  // editor stopped the page for longer than a frame. Their handlers read the
  // flag itself, and the root refuses edits while busy, so nothing slips through.
  const cardsBusy = useDeferredValue(busy);

  // The cards without the playing mark are built once per engine change; a playback
  // step only swaps in the two cards whose mark moved, so React skips the rest by identity.
  const cards = useMemo(() => {
    if (waiting) return [];
    const tagMembers = (engine.document.tags ?? []).map((tag) => ({ name: tag.name, id: tag.id, frames: new Set(tag.frameIds) }));
    const activeMembers = tagMembers.find((tag) => tag.id === activeTag)?.frames;
    return engine.document.frames.map((frame, index) => (
      <FrameCard
        key={frame.id}
        engine={engine}
        frameId={frame.id}
        index={index}
        durationMs={frame.durationMs}
        selected={engine.selectedFrames.has(frame.id)}
        current={index === engine.frameIndex}
        playing={false}
        tagged={activeMembers?.has(frame.id) ?? false}
        tagNames={tagMembers
          .filter((tag) => tag.frames.has(frame.id))
          .map((tag) => tag.name)
          .join(" · ")}
        dropTarget={dropTargetId === frame.id}
        busy={cardsBusy}
        draggable={!(cardsBusy || playing)}
        thumbnailSize={thumbnailSize}
        handlers={handlers}
        visibility={visibility}
      />
    ));
  }, [engine, revision, waiting, activeTag, dropTargetId, cardsBusy, playing, thumbnailSize, handlers, visibility]);
  const playingIndex = playing ? cards.findIndex((card) => card.key === playingId) : -1;
  const shown = playingIndex < 0 ? cards : cards.map((card, index) => (index === playingIndex ? cloneElement(card, { playing: true }) : card));

  useSidewaysWheel(stripRef);
  // A new current frame (a click, a key, an added frame, another document) is
  // scrolled into view; the last one with the strip's end, where the note on
  // the frame limit stands.
  const currentId = engine.frame.id;
  const currentIsLast = engine.frameIndex === engine.document.frames.length - 1;
  useEffect(() => {
    const strip = stripRef.current;
    const card = strip?.querySelector<HTMLElement>('.frame-card[aria-current="true"]');
    if (!strip || !card) return;
    if (currentIsLast) strip.scrollLeft = strip.scrollWidth;
    else revealSideways(strip, card);
  }, [currentId, currentIsLast, thumbnailSize, stripRef, waiting]);
  // The running frame's card is kept in view the same way while the animation
  // plays, and only then: after a stop the strip stays where the user scrolls
  // it. The card is taken by its place among the strip's children rather than
  // searched for, so a step costs no more than reading its box.
  useEffect(() => {
    const strip = stripRef.current;
    const card = strip?.children[playingIndex];
    if (strip && card instanceof HTMLElement) revealSideways(strip, card);
  }, [playingIndex, stripRef]);

  return (
    <div className="frame-strip" ref={stripRef}>
      {shown}
      {!waiting && !engine.canAddFrame && <p className="frame-capacity">{t("capacityReached")}</p>}
    </div>
  );
});

export const FramesPanel = memo(function FramesPanel(props: FramesPanelProps) {
  const { engine, busy, playing, playingId, thumbnailSize = 52, activeTag } = props;
  const stripRef = useRef<HTMLDivElement>(null);
  const locked = busy || playing;
  // The root hands new closures on every render; the panel's parts get stable ones so they skip renders.
  const live = useRef(props);
  live.current = props;
  const callbacks = useMemo<StableCallbacks>(
    () => ({
      edit: (change) => live.current.edit(change),
      onPlay: () => live.current.onPlay(),
      onCollapse: () => live.current.onCollapse?.(),
      onTagChange: (id) => live.current.onTagChange(id),
      onTags: () => live.current.onTags(),
    }),
    [],
  );
  const { edit } = callbacks;

  const focusCard = (id: string) => {
    for (const card of stripRef.current?.querySelectorAll<HTMLElement>(".frame-card") ?? []) {
      if (card.dataset.frameId === id) {
        card.focus();
        return;
      }
    }
  };

  const onKeyDown = (event: KeyboardEvent<HTMLElement>) => {
    const target = event.target;
    if (!(target instanceof Node) || !stripRef.current?.contains(target) || isTextInputTarget(target)) return;
    if (locked || isImeComposing(event.nativeEvent)) return;
    const command = event.ctrlKey || event.metaKey;
    const handled = (run: () => void) => {
      event.preventDefault();
      event.stopPropagation();
      run();
    };
    if (command && !event.altKey && event.key.toLowerCase() === "a") {
      handled(() => edit(() => engine.selectAllFrames()));
    } else if (event.key === "Escape") {
      handled(() => edit(() => engine.collapseFrameSelection()));
    } else if (event.key === "Delete" || event.key === "Backspace") {
      handled(() => {
        if (event.repeat) return;
        edit(() => engine.deleteSelectedFrames());
        requestAnimationFrame(() => focusCard(engine.frame.id));
      });
    } else if (!command && !event.altKey) {
      const index = stepTarget(event.key, engine.frameIndex, engine.document.frames.length, "ArrowLeft", "ArrowRight");
      if (index === null) return;
      handled(() => {
        edit(() => engine.selectFrame(index, event.shiftKey ? "range" : "single"));
        focusCard(engine.document.frames[index].id);
      });
    }
  };

  return (
    <div className="frames-panel" onKeyDown={onKeyDown}>
      <FramesControls engine={engine} busy={busy} playing={playing} activeTag={activeTag} collapsible={props.onCollapse !== undefined} callbacks={callbacks} />
      <FrameStrip
        engine={engine}
        busy={busy}
        playing={playing}
        playingId={playingId}
        activeTag={activeTag}
        thumbnailSize={thumbnailSize}
        edit={edit}
        stripRef={stripRef}
      />
    </div>
  );
});
