/** A small seeded generator, so randomized tests fail the same way every run. */
export function seededRandom(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** An integer in 0..count-1. */
export function randomInt(random: () => number, count: number): number {
  return Math.floor(random() * count);
}

/** A pixel whose alpha is often one of the edge values 0 and 255. */
export function randomPixel(random: () => number): number {
  const colour = randomInt(random, 0x1000000);
  const pick = random();
  const alpha = pick < 0.25 ? 0 : pick < 0.5 ? 255 : randomInt(random, 256);
  return ((colour << 8) | alpha) >>> 0;
}
