#!/usr/bin/env bash
# The type check of the page's modules: TypeScript's checker (from npm, as
# web/package-lock.json fixes it) over their JSDoc types, the page's modules with a
# page's globals and the worker's with a worker's, against the types of the values
# shared with the core as make_run_values.mjs reads them from its headers.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
page_modules=$("$top/tools/web-page-deps.sh")
mkdir -p "$top/build-web/made"
node "$top/web/make_run_values.mjs" "$top" --dts "$top/build-web/made/run_values.d.ts"
tsc=("node" "$page_modules/typescript/bin/tsc")
"${tsc[@]}" -p "$top/web/tsconfig.json"
"${tsc[@]}" -p "$top/web/src/worker/tsconfig.json"
echo "-- the page's modules: no type error"
