# Sourced by the scripts that pack release files, so that the same commit gives the same
# bytes wherever and whenever it is packed: one time stamp for every entry, fixed modes
# (a checkout's depend on the umask), a sorted order, no owner names, no times in gzip.

# SOURCE_DATE_EPOCH when the caller set it, else the time of the checkout's commit.
release_epoch() {
  if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
    echo "$SOURCE_DATE_EPOCH"
  elif ! git -C "$1" log -1 --format=%ct 2>/dev/null; then
    echo "no commit to take the release files' time from: set SOURCE_DATE_EPOCH" >&2
    return 1
  fi
}

# The project's version as CMake has it, from a configured build folder.
release_version() {
  sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt"
}

# settle_tree DIR EPOCH [EXECUTABLE...]: folders 0755, files 0644, the named files (relative
# to DIR) 0755, and every entry stamped with EPOCH.
settle_tree() {
  local dir=$1 epoch=$2 program
  shift 2
  find "$dir" -type d -exec chmod 0755 {} +
  find "$dir" -type f -exec chmod 0644 {} +
  for program in "$@"; do
    chmod 0755 "$dir/$program"
  done
  find "$dir" -exec touch -h -d "@$epoch" {} +
}

# zip_tree PARENT NAME OUT: PARENT/NAME and everything in it, as NAME/... in OUT. The DOS
# times of zip are local times, hence UTC; -X leaves out the owner and the extra time fields.
zip_tree() {
  local out=$3
  rm -f "$out"
  (cd "$1" && find "$2" | LC_ALL=C sort | TZ=UTC zip -X -q -9 "$out" -@)
}

# tar_tree PARENT NAME OUT EPOCH: the same as a gzipped tar file, owned by root.
tar_tree() {
  tar --sort=name --format=gnu --owner=0 --group=0 --numeric-owner --mtime="@$4" \
    -C "$1" -cf - "$2" | gzip -9n >"$3"
}
