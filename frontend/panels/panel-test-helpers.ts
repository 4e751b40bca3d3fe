/** Shared set-up of the panel tests: jsdom without a drawing context, and a stand-in for drag data. */
import { fireEvent } from "@testing-library/react";

/** jsdom has no 2D context; the thumbnails then simply draw nothing. */
export function withoutCanvasContext(): void {
  HTMLCanvasElement.prototype.getContext = (() => null) as unknown as HTMLCanvasElement["getContext"];
}

/** The part of DataTransfer the panels use. */
export class FakeDataTransfer {
  private readonly data = new Map<string, string>();
  effectAllowed = "none";
  dropEffect = "none";
  get types(): string[] {
    return [...this.data.keys()];
  }
  setData(type: string, value: string): void {
    this.data.set(type, value);
  }
  getData(type: string): string {
    return this.data.get(type) ?? "";
  }
}

/** Drags `source` onto `target` the way a browser fires it: start, over, drop, end. */
export function dragOnto(source: Element, target: Element, transfer = new FakeDataTransfer()): FakeDataTransfer {
  fireEvent.dragStart(source, { dataTransfer: transfer });
  fireEvent.dragOver(target, { dataTransfer: transfer });
  fireEvent.drop(target, { dataTransfer: transfer });
  fireEvent.dragEnd(source, { dataTransfer: transfer });
  return transfer;
}
