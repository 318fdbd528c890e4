# Sourced by tools/test-web.sh and tools/test-engines.sh, with $top set.
# web_differential ENGINE CASES SEED DIR: CASES cases of the differential's generator
# (seed SEED) written to DIR, run through window.scoredist.run in ENGINE, and held
# against the Linux build in build/.
web_differential() {
  local engine=$1 cases=$2 seed=$3 dir=$4
  python3 "$top/tests/differential/differential.py" --write-web-cases "$dir" --cases "$cases" --seed "$seed"
  node "$top/tests/web/engine_differential.mjs" "$engine" "$dir"
  python3 "$top/tests/differential/differential.py" --first "$top/build/scoredist" \
    --compare-web-results "$dir" --seed "$seed" --jobs "$(nproc)"
}
