#!/usr/bin/env bash
# Installs those of the named Debian packages that are not installed yet; says nothing and
# touches nothing when all are there.
#   tools/lib/install-packages.sh PACKAGE...
# Every script that needs a package asks through here, so that the package list is fetched
# only when something is missing and the install never stops at a question: sudo starts
# the command with a fresh environment, so DEBIAN_FRONTEND is handed on through env.
set -euo pipefail

missing=()
for package in "$@"; do
  # Status "installed" only: a removed package whose configuration files are left is missing.
  if [ "$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)" != installed ]; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -gt 0 ] || exit 0

echo "installing: ${missing[*]}" >&2
as_root=()
[ "$(id -u)" = 0 ] || as_root=(sudo)
"${as_root[@]}" apt-get update -qq >&2
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >&2
