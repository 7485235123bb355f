#!/usr/bin/env bash
# CPython 3.14 and 3.15 with g++ from Debian sid, in a root made by debootstrap and kept between
# runs (TARNEL_SID_ROOT, by default ~/.cache/tarnel/sid-root). The root is made anew only when
# the package list below changes. Needs root privileges and debootstrap.
#
# Usage: scripts/sid.sh run COMMAND...   the command in the root, in the current directory, with
#                                        the clone mounted at its own path inside
#        scripts/sid.sh make             make the root (if needed) and print its path
#        scripts/sid.sh path             print the root's path
#
# Each run gets a mount namespace of its own, so its mounts end with it and runs may overlap.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
clone=$(dirname "$here")
sid_root=${TARNEL_SID_ROOT:-${XDG_CACHE_HOME:-$HOME/.cache}/tarnel/sid-root}
packages=python3.14-dev,python3.14-venv,python3.15-dev,python3.15-venv,g++,libexpat1-dev
packages+=,zlib1g-dev,git,ca-certificates

# The machine's own Debian mirror, read from its apt sources each time (never stored).
mirror() {
  local uri
  uri=$(grep -hoE '^URIs: *[^ ]+' /etc/apt/sources.list.d/*.sources 2> /dev/null \
    | awk '{ print $2 }' | grep -v security | head -n 1) || true
  [ -n "$uri" ] || uri=$(grep -hoE '^deb +(\[[^]]*\] +)?[^ ]+' /etc/apt/sources.list 2> /dev/null \
    | awk '{ print $NF }' | grep -v security | head -n 1) || true
  [ -n "$uri" ] || { echo "no Debian mirror found in the machine's apt sources" >&2; exit 1; }
  echo "$uri"
}

# The machine's resolver and CA bundle, so that pip in the root reaches the same index.
settings() {
  cp -L /etc/resolv.conf "$sid_root/etc/resolv.conf"
  local bundle=/etc/ssl/certs/ca-certificates.crt
  [ ! -f "$bundle" ] || { mkdir -p "$sid_root/etc/ssl/certs"; cp -L "$bundle" "$sid_root$bundle"; }
  [ ! -f /etc/pip.conf ] || cp -L /etc/pip.conf "$sid_root/etc/pip.conf"
}

make_root() {
  if [ "$(cat "$sid_root/.tarnel-packages" 2> /dev/null)" = "$packages" ]; then
    settings
    return
  fi
  command -v debootstrap > /dev/null || {
    echo "debootstrap is needed to make the sid root (Debian: apt-get install debootstrap)" >&2
    exit 1
  }
  echo "Making the Debian sid root in $sid_root (about 75 s)"
  local fresh="$sid_root.new"
  rm -rf "$fresh"
  mkdir -p "$(dirname "$sid_root")"
  local log="$fresh.log"
  if ! debootstrap --variant=minbase --include="$packages" sid "$fresh" "$(mirror)" > "$log" 2>&1; then
    tail -n 30 "$log" >&2
    echo "debootstrap failed; its log: $log" >&2
    exit 1
  fi
  echo "$packages" > "$fresh/.tarnel-packages"
  rm -rf "$sid_root" "$log"
  mv "$fresh" "$sid_root"
  settings
}

# run COMMAND...: in a private mount namespace, the root's /proc, the machine's /dev, /sys and /tmp
# (so that files a caller names there are seen inside), the clone at its own path, then the command
# under chroot in the same working directory.
run() {
  make_root > /dev/null
  local cwd=$PWD
  mkdir -p "$sid_root$clone"
  # The host's pip find-links folder is not in the root.
  exec unshare --mount --propagation private -- env -u PIP_FIND_LINKS -u PIP_CONSTRAINT \
    SID_ROOT="$sid_root" CLONE="$clone" CWD="$cwd" TARNEL_IN_SID=1 bash -c '
      set -e
      mount -t proc proc "$SID_ROOT/proc"
      mount --rbind /dev "$SID_ROOT/dev"
      mount --rbind /sys "$SID_ROOT/sys"
      mount --bind /tmp "$SID_ROOT/tmp"
      mount --bind "$CLONE" "$SID_ROOT$CLONE"
      case "$CWD" in "$CLONE"|"$CLONE"/*) dir=$CWD ;; *) dir=$CLONE ;; esac
      exec chroot "$SID_ROOT" /usr/bin/env PATH=/usr/local/bin:/usr/bin:/bin HOME=/root \
        bash -c "cd \"\$0\" && exec \"\$@\"" "$dir" "$@"' bash "$@"
}

case "${1:-}" in
  run) shift; [ $# -gt 0 ] || set -- bash; run "$@" ;;
  make) make_root; echo "$sid_root" ;;
  path) echo "$sid_root" ;;
  *) echo "usage: scripts/sid.sh run COMMAND... | make | path" >&2; exit 2 ;;
esac
