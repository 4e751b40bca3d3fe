// The cases of a browser test run against one editor page: each in order,
// reported "ok" or "not ok" with its error; errors the page threw meanwhile
// count as one more failure.

/**
 * A new page of `context` showing the editor at `url` in English, and the
 * list that collects the errors it throws.
 */
export async function openEditorPage(context, url) {
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.addInitScript(() => localStorage.setItem("kadro.language", "en"));
  await page.goto(url, { timeout: 120000 });
  return { page, errors };
}

export function expectEqual(actual, expected, what) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) throw new Error(`${what}: expected ${e}, got ${a}`);
}

/**
 * Runs `cases` ([name, run] pairs) and answers how many failed. `afterFailure`
 * may put the page back in order for the cases that follow.
 */
export async function runPageCases(cases, pageErrors, afterFailure = async () => undefined) {
  let failures = 0;
  for (const [name, run] of cases) {
    try {
      await run();
      console.log(`ok - ${name}`);
    } catch (error) {
      failures++;
      console.log(`not ok - ${name}: ${error.message}`);
      await afterFailure().catch(() => undefined);
    }
  }
  if (pageErrors.length > 0) {
    failures++;
    console.log(`not ok - page errors: ${pageErrors.join("; ")}`);
  }
  return failures;
}
