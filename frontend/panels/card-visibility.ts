/**
 * Which frame cards are near the strip's view. A card shows its picture only
 * while it is: mounting the picture of every card of a long animation (each a
 * canvas with its own renderer and engine subscriptions) stopped the page for
 * longer than a frame when a document opened or the strip re-rendered. The
 * cards themselves stay, with an empty picture box of the same size, so the
 * strip keeps its length, every frame keeps its button and the keyboard and
 * scrolling work as before.
 *
 * One observer serves the whole strip. Where the web view has none, every
 * card counts as near.
 */

/**
 * How far beyond the strip's view a card still counts as near, as a share of
 * the strip's width on each side: the pictures just out of view are ready
 * when a scroll brings them in. More mounts more pictures at once.
 */
const NEAR_MARGIN = "0px 50%";

export type NearListener = (near: boolean) => void;

export class CardVisibility {
  /** True when cards are told; false when every card simply counts as near. */
  readonly observes = typeof IntersectionObserver !== "undefined";
  private observer: IntersectionObserver | null = null;
  private readonly listeners = new Map<Element, NearListener>();

  /**
   * Watches the cards inside `strip` from now on; answers the function that
   * stops. Cards may be watched before, since a strip's children mount first.
   */
  attach(strip: Element): () => void {
    if (!this.observes) return () => {};
    const observer = new IntersectionObserver(
      (entries) => {
        for (const entry of entries) this.listeners.get(entry.target)?.(entry.isIntersecting);
      },
      { root: strip, rootMargin: NEAR_MARGIN },
    );
    this.observer = observer;
    for (const element of this.listeners.keys()) observer.observe(element);
    return () => {
      observer.disconnect();
      if (this.observer === observer) this.observer = null;
    };
  }

  /** Tells `listener` whenever `element` comes near the view or leaves it; answers the function that stops. */
  watch(element: Element, listener: NearListener): () => void {
    this.listeners.set(element, listener);
    this.observer?.observe(element);
    return () => {
      this.listeners.delete(element);
      this.observer?.unobserve(element);
    };
  }
}
