/**
 * This window's copy of the palette library and the rules for storing it.
 *
 * Several windows share one stored value without a lock: each remembers the
 * raw text it last read or wrote and refuses to save over a different one, and
 * storage notifications bring the other windows' saves in.
 *
 * A stored value that cannot be read is never repaired and never silently
 * lost: the window works with the default library, and the first save copies
 * the unreadable text to a side key before replacing it, so a library written
 * by a newer version or damaged by hand can still be recovered.
 */
import { useEffect, useState, useSyncExternalStore } from "react";
import { pageStorage, type StorageLike } from "../settings/settings-record";
import {
  MAX_PALETTE_COLORS,
  PALETTE_STORAGE_KEY,
  activePalette,
  createDefaultPaletteLibrary,
  normalizePaletteLibrary,
  parsePaletteLibrary,
  writePaletteLibrary,
  type PaletteLibrary,
} from "./palette-library";

/** Where the first save keeps a stored library that could not be read. */
export const PALETTE_UNREADABLE_KEY = "kadro-palettes-v1-unreadable";

export interface PaletteLibraryState {
  library: PaletteLibrary;
  /** True after a failed load, save or reload. */
  error: boolean;
  /** The stored value could not be read; the next save sets it aside under `PALETTE_UNREADABLE_KEY`. */
  unreadable: boolean;
}

export interface PaletteLibraryObject extends PaletteLibraryState {
  save(next: PaletteLibrary, expected?: string): boolean;
  select(id: string): boolean;
  add(color: string): boolean;
}

function requireStorage(storage: StorageLike | null): StorageLike {
  if (!storage) throw new Error("storage unavailable");
  return storage;
}

export class PaletteLibraryStore {
  private current: PaletteLibraryState;
  /** The raw text this window last read or wrote; null when the key held nothing (or could not be read). */
  private raw: string | null = null;
  private readonly listeners = new Set<() => void>();

  constructor(private readonly storage: StorageLike | null = pageStorage()) {
    let text: string | null = null;
    try {
      text = requireStorage(storage).getItem(PALETTE_STORAGE_KEY);
      const library = text === null ? createDefaultPaletteLibrary() : parsePaletteLibrary(text);
      this.raw = text;
      this.current = { library, error: false, unreadable: false };
    } catch {
      this.raw = text;
      this.current = { library: createDefaultPaletteLibrary(), error: true, unreadable: text !== null };
    }
  }

  get state(): PaletteLibraryState {
    return this.current;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  private set(patch: Partial<PaletteLibraryState>): void {
    this.current = { ...this.current, ...patch };
    for (const listener of this.listeners) listener();
  }

  /**
   * Stores `next` unless this window's copy is not the one the caller started
   * from (`expected`, a JSON text) or another window stored something since.
   */
  save(next: PaletteLibrary, expected?: string): boolean {
    try {
      if (expected !== undefined && expected !== JSON.stringify(this.current.library)) throw new Error("Palette library changed in another window");
      const storage = requireStorage(this.storage);
      if (storage.getItem(PALETTE_STORAGE_KEY) !== this.raw) throw new Error("Palette library changed in another window");
      // Checked before the side copy, so a refused library leaves storage exactly as it was.
      normalizePaletteLibrary(next);
      if (this.current.unreadable && this.raw !== null) storage.setItem(PALETTE_UNREADABLE_KEY, this.raw);
      const library = writePaletteLibrary(storage, next);
      this.raw = JSON.stringify(library);
      this.set({ library, error: false, unreadable: false });
      return true;
    } catch {
      this.set({ error: true });
      return false;
    }
  }

  select(id: string): boolean {
    return this.save({ ...this.current.library, activeId: id });
  }

  /** Appends the colour to the active palette; a full palette or a colour already there saves it unchanged. */
  add(color: string): boolean {
    const library = this.current.library;
    const active = activePalette(library);
    const lowered = color.toLowerCase();
    if (active.colors.length >= MAX_PALETTE_COLORS || active.colors.includes(lowered)) return this.save(library);
    return this.save({
      ...library,
      palettes: library.palettes.map((palette) => (palette === active ? { ...palette, colors: [...palette.colors, lowered] } : palette)),
    });
  }

  /** Reads the key again after another window wrote it or cleared storage. */
  reload(): void {
    try {
      const text = requireStorage(this.storage).getItem(PALETTE_STORAGE_KEY);
      const library = text === null ? createDefaultPaletteLibrary() : parsePaletteLibrary(text);
      this.raw = text;
      this.set({ library, error: false, unreadable: false });
    } catch {
      // Library and remembered text stay, so a save from here fails until a readable value arrives.
      this.set({ error: true });
    }
  }

  follow(target: Pick<Window, "addEventListener" | "removeEventListener"> = window): () => void {
    const onStorage = (event: StorageEvent) => {
      if (event.key === null || event.key === PALETTE_STORAGE_KEY) this.reload();
    };
    target.addEventListener("storage", onStorage);
    return () => target.removeEventListener("storage", onStorage);
  }
}

/** The root's palette library: loaded once per window, following the other windows. */
export function usePaletteLibrary(): PaletteLibraryObject {
  const [store] = useState(() => new PaletteLibraryStore());
  const state = useSyncExternalStore(
    (listener) => store.subscribe(listener),
    () => store.state,
  );
  useEffect(() => store.follow(window), [store]);
  return {
    ...state,
    save: (next, expected) => store.save(next, expected),
    select: (id) => store.select(id),
    add: (color) => store.add(color),
  };
}
