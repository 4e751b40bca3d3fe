/**
 * The shapes recovery drafts travel in between the page and wherever they are
 * kept (the desktop host's recovery folder, or the browser's database).
 */
import type { Project } from "../model/document";

/** One draft as the listing reports it. */
export interface RecoveryRecord {
  id: string;
  /** The project's own name, as stored in the draft. */
  name: string;
  /** Last write, in milliseconds since 1970. */
  updatedAt: number;
}

export interface RecoveryList {
  /** At most 20, newest first. */
  records: RecoveryRecord[];
  /** Drafts examined that could not be read as a project. */
  unreadable: number;
  /** True when not every draft was examined. */
  truncated: boolean;
}

export interface RecoveryStore {
  /**
   * Serialises and writes in one step; only where drafts can travel as bytes
   * (the desktop). `document` is the caller's own copy: a large one's pixels
   * are handed to the codec worker and gone afterwards.
   */
  writeDocument?(id: string, document: Project): Promise<void>;
  list(): Promise<RecoveryList>;
  /**
   * Whether a draft of this id is kept, found by its id: nothing is read as a
   * project, so a check every few seconds costs next to nothing. On the
   * desktop, a draft behind the newest ones the host lists counts as kept.
   */
  has(id: string): Promise<boolean>;
  /** The draft's project text; null when there is none (the browser only; the desktop rejects). */
  read(id: string): Promise<string | null>;
  write(id: string, content: string, name: string): Promise<void>;
  remove(id: string): Promise<void>;
}
