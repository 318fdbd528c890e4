// Bundles the page's modules (web/src/) with esbuild into the one script the page loads,
// for tools/build-web.sh:
//   node web/build.mjs NODE_MODULES PROGRAM CELL_WIDTHS OUT_DIR
// NODE_MODULES holds esbuild (web/package-lock.json); PROGRAM is Emscripten's
// scoredist_web.js, CELL_WIDTHS the module web/make_cell_widths.py wrote. The worker's
// script is the program followed by the bundle of web/src/worker/main.js; the page's
// script, OUT_DIR/scoredist.js, holds that as a text (the page starts its worker from it
// as a Blob, which also works where the page was opened from its folder) and is itself a
// plain script, not a module, which a page opened from a folder may load. Three modules
// are made here rather than read from web/src: 'scoredist:run_values' (from the core's
// headers, by make_run_values.mjs), 'scoredist:worker_source' and 'scoredist:cell_widths'.
import {createRequire} from 'node:module';
import {mkdirSync, readFileSync, writeFileSync} from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {js_module, read_shared_values} from './make_run_values.mjs';

const [modules, program, cell_widths, out_dir] = process.argv.slice(2);
if (!out_dir) {
  console.error('usage: node web/build.mjs NODE_MODULES PROGRAM CELL_WIDTHS OUT_DIR');
  process.exit(2);
}
const esbuild = createRequire(path.resolve(modules, 'package.json'))('esbuild');
const web = path.dirname(fileURLToPath(import.meta.url));
const run_values = js_module(read_shared_values(path.join(web, '..')));

// The made modules, by name: their text, and what it was made from.
function made_modules(texts) {
  return {
    name: 'scoredist-made-modules',
    setup(build) {
      build.onResolve({filter: /^scoredist:/}, (args) => {
        if (!(args.path in texts)) return {errors: [{text: `no module ${args.path} is made for the page`}]};
        return {path: args.path, namespace: 'scoredist-made'};
      });
      build.onLoad({filter: /.*/, namespace: 'scoredist-made'}, (args) => ({
        contents: texts[args.path], loader: 'js', resolveDir: web}));
    },
  };
}

// Paths from web/, whatever folder the build runs in: the same page from any checkout.
const common = {bundle: true, format: 'iife', target: 'es2022', charset: 'utf8', write: false, logLevel: 'error',
                absWorkingDir: web,
                // The page's packages from npm (fflate) where tools/web-page-deps.sh installed them.
                nodePaths: [path.resolve(modules)],
                // Without the comments and blanks, and with shorter forms of the same code, but
                // every name kept (a stack trace still names the page's functions): a tenth of
                // the page's weight, which the teacher downloads once.
                minifyWhitespace: true, minifySyntax: true,
                legalComments: 'none'};
const worker = await esbuild.build({
  ...common,
  entryPoints: [path.join(web, 'src/worker/main.js')],
  plugins: [made_modules({'scoredist:run_values': run_values})],
});
// The program would fetch its WebAssembly from the data: address it carries, where the
// page allows no connection at all: it is given no fetch, and decodes the address itself.
const worker_source = `var create_scoredist = ((fetch) => {\n${readFileSync(program, 'utf8')}\n` +
  `return create_scoredist;\n})(undefined);\n${worker.outputFiles[0].text}`;
const page = await esbuild.build({
  ...common,
  entryPoints: [path.join(web, 'src/page.js')],
  plugins: [made_modules({
    'scoredist:worker_source': `export default ${JSON.stringify(worker_source)};\n`,
    'scoredist:cell_widths': readFileSync(cell_widths, 'utf8'),
  })],
});
mkdirSync(out_dir, {recursive: true});
writeFileSync(path.join(out_dir, 'scoredist.js'),
              '// The page and, as a text, its worker with the program (WebAssembly inside): made by web/build.mjs.\n' +
              page.outputFiles[0].text);
