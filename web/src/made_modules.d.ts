// The modules web/build.mjs makes for the page's bundle (the shared values' types come
// from make_run_values.mjs, in build-web/made/run_values.d.ts).
declare module 'scoredist:worker_source' {
  // The worker's whole script: the program, then the bundle of worker/main.js.
  const source: string;
  export default source;
}
declare module 'scoredist:cell_widths' {
  // make_cell_widths.py's table: `start,width,...`, the starts in hexadecimal.
  export const cell_width_changes: string;
}
