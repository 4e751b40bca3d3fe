// The timing loop of the page benchmarks bundled for node and the browsers.

/** The times of `runs` calls after one untimed warm-up call, fastest first, in milliseconds. */
export function sortedTimes(runs: number, body: () => unknown): number[] {
  body();
  const times: number[] = [];
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    body();
    times.push(performance.now() - start);
  }
  return times.sort((a, b) => a - b);
}
