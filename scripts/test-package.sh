#!/usr/bin/env bash
# Installs the Debian package into a clean Debian 12 root (debootstrap, minbase) and checks it as a
# user meets it: apt pulls in only runtime libraries, the programs run from /usr/bin, the window
# starts on a virtual display with a file and shows it loaded, and the manual pages render.
# Builds the package first (scripts/package.sh) unless --deb names one; lintian checks it too.
#
# The debootstrapped root and the downloaded packages are kept in a cache folder
# ($TESSERA_TEST_CACHE, default /var/cache/tessera-test) so that a rerun takes a few minutes; each
# run unpacks a fresh copy of the root. Needs root for debootstrap, chroot and mount (sudo if not).
# The root and its packages come from the archives this machine's apt sources name for Debian 12
# and its security updates (scripts/apt-sources.sh); where they name none, it stops at once.
#
# usage: scripts/test-package.sh [--deb FILE.deb] [--screenshot FILE.png]
#   --screenshot  also write the window started with the sample file there (for the README)
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  sed -n 's/^# usage: //p; s/^#   //p' "$0"
}
deb=""
screenshot=""
while [ $# -gt 0 ]; do
  case "$1" in
    --deb) deb="${2:?}"; shift 2 ;;
    --screenshot) screenshot="${2:?}"; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
done

# The archives of the root and its packages: the ones this machine's apt sources name for the
# suite, and no other. Checked first, so a machine without them fails before the build.
suite=bookworm
source scripts/apt-sources.sh
mirror=$(apt_mirror "$suite") || exit 1
security=$(apt_mirror "$suite-security") || exit 1

started_at=$(date +%s)
if [ -z "$deb" ]; then
  deb=$(scripts/package.sh)
fi
deb=$(realpath "$deb")
[ -z "$screenshot" ] || screenshot=$(realpath -m "$screenshot")
if [ "$(id -u)" -ne 0 ]; then
  exec sudo "$0" --deb "$deb" ${screenshot:+--screenshot "$screenshot"}
fi
scripts/deps.sh

version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg-deb -f "$deb" Architecture)
results="$(dirname "$deb")/package-test"
rm -rf "$results"
mkdir -p "$results"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
step() {
  echo "== $* ($(($(date +%s) - started_at)) s)"
}

step "the package: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"
dpkg-deb -f "$deb" Depends | sed 's/^/Depends: /'
dpkg-deb -c "$deb" | awk '{print $1, $3, $6}'

step "lintian"
# Everything lintian says is shown; only an error fails the test.
lintian --info --pedantic "$deb" | tee "$results/lintian.txt" || true
if grep -q '^E:' "$results/lintian.txt"; then
  fail "lintian reports errors on $(basename "$deb")"
fi

cache="${TESSERA_TEST_CACHE:-/var/cache/tessera-test}"
base="$cache/$suite-minbase-$arch.tar"
mkdir -p "$cache/archives/partial"
# One run at a time uses the cache (another engineer's or CI's run may be going on).
exec 9>"$cache/lock"
if ! flock --nonblock 9; then
  echo "waiting for another package test to finish with $cache"
  flock 9
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tessera-package-test.XXXXXX")
root="$work/root"
mounted=()
xvfb=""
window=""
cleanup() {
  set +e
  [ -z "$window" ] || kill "$window" 2>/dev/null
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount --lazy "${mounted[i]}"
  done
  # Never delete through a mount that is still there (the host's /dev, the package cache).
  if grep -q " $work/" /proc/self/mounts; then
    echo "test-package.sh: mounts remain under $work; not removing it" >&2
  else
    rm -rf --one-file-system "$work"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# mount_into DIR ARGS...: mounts into the root, kept from propagating back to the host.
mount_into() {
  local target="$root$1"
  shift
  mkdir -p "$target"
  mount "$@" "$target"
  mounted+=("$target")
  mount --make-private "$target"
}
in_root() {
  chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}

# A clean Debian 12 root, made once and kept as a tarball; rebuilt after a month or a new mirror.
if [ ! -f "$base" ] || [ "$(cat "$base.mirror" 2>/dev/null)" != "$mirror $security" ] ||
  [ -n "$(find "$base" -mtime +30)" ]; then
  step "debootstrap --variant=minbase $suite from $mirror"
  mkdir "$root"
  debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$results/debootstrap.log" 2>&1 || {
    tail -n 20 "$results/debootstrap.log" >&2
    exit 1
  }
  cat >"$root/etc/apt/sources.list" <<SOURCES
deb $mirror $suite main
deb $mirror $suite-updates main
deb $security $suite-security main
SOURCES
  rm -f "$root"/var/cache/apt/archives/*.deb
  tar -C "$root" -cf "$base.new" .
  mv "$base.new" "$base"
  echo "$mirror $security" >"$base.mirror"
  rm -rf --one-file-system "$root"
fi

step "a fresh root from $base"
mkdir "$root"
tar -C "$root" -xf "$base"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
mount_into /proc -t proc proc
mount_into /dev --bind /dev
mount_into /dev/pts --bind /dev/pts
mount_into /var/cache/apt/archives --bind "$cache/archives"
in_root apt-get update -qq

step "apt-get install ./$(basename "$deb")"
cp "$deb" "$root/tmp/"
in_root dpkg-query -W -f='${Package}\n' | sort >"$work/before"
chroot "$root" sh -c "cd /tmp && env DEBIAN_FRONTEND=noninteractive apt-get install -y \
  ./$(basename "$deb")" >"$results/apt-install.log"
grep -E '^(Need to get|After this operation)' "$results/apt-install.log" || true
in_root dpkg-query -W -f='${Package}\n' | sort >"$work/after"
comm -13 "$work/before" "$work/after" >"$results/pulled-in.txt"
echo "apt installed $(wc -l <"$results/pulled-in.txt") packages: $(tr '\n' ' ' <"$results/pulled-in.txt")"
# Development packages and toolchains; runtime libraries such as libllvm15 (for Mesa) are fine.
not_runtime=$(grep -E -- '-dev$|-dev-bin$|^(gcc|g\+\+|cpp|clang|llvm|lld|binutils)(-[0-9.]+)?$|^(binutils-.*|make|cmake|ninja-build|build-essential|dpkg-dev|qmake6|qt6-base-dev-tools)$' \
  "$results/pulled-in.txt" || true)
[ -z "$not_runtime" ] || fail "apt pulled in build tools: $(echo $not_runtime)"

step "the programs from /usr/bin"
for program in tessera tessera-cli tessera-sim; do
  path=$(in_root sh -c "command -v $program" || true)
  [ "$path" = "/usr/bin/$program" ] || fail "$program is not /usr/bin/$program (\"$path\")"
  got=$(in_root "$program" --version 2>&1) || fail "$program --version failed: $got"
  [ "$got" = "$program $version
MIT licence" ] || fail "$program --version printed \"$got\""
done
sample=/tmp/tessera-sample.cvx
in_root tessera-cli sample "$sample" || fail "tessera-cli sample failed"
info=$(in_root tessera-cli info "$sample" 2>&1) || fail "tessera-cli info failed: $info"
echo "$info"
grep -qE '^loads: +yes$' <<<"$info" || fail "tessera-cli info does not say the sample loads"
for file in "usr/share/applications/org.tessera.Tessera.desktop" \
  "usr/share/metainfo/org.tessera.Tessera.metainfo.xml" "usr/share/mime/packages/tessera.xml" \
  "usr/share/icons/hicolor/48x48/apps/org.tessera.Tessera.png" \
  "usr/share/bash-completion/completions/tessera-cli"; do
  [ -s "$root/$file" ] || fail "/$file is not installed"
done

step "the manual pages"
in_root apt-get install -y -qq --no-install-recommends man-db >"$results/apt-man-db.log"
for page in tessera tessera-cli tessera-sim; do
  text=$(in_root env MANWIDTH=80 man --warnings "$page" 2>"$work/man-warnings") ||
    fail "man $page failed"
  [ ! -s "$work/man-warnings" ] || fail "man $page warns: $(cat "$work/man-warnings")"
  grep -q "^NAME" <<<"$text" && grep -qE "^ +$page +- " <<<"$text" ||
    fail "man $page does not show its NAME section"
done
in_root env MANWIDTH=80 man tessera-cli | head -n 12

step "the window on a virtual display"
# The host's X server; the root's tessera reaches it through the shared socket folder.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$results/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
export DISPLAY=":$(cat "$work/display")"
mount_into /tmp/.X11-unix --bind /tmp/.X11-unix
install -d -m 700 "$root/tmp/runtime"

# Starts the root's tessera with the given arguments; sets $window (its pid) and $id (its window).
start_window() {
  in_root env DISPLAY="$DISPLAY" XDG_RUNTIME_DIR=/tmp/runtime tessera "$@" \
    >>"$results/tessera.log" 2>&1 &
  window=$!
  id=$(timeout 30 xdotool search --sync --onlyvisible --name "Corvane Configuration Editor" |
    head -n 1 || true)
  if [ -z "$id" ]; then
    fail "tessera $* showed no window within 30 s: $(tail -n 5 "$results/tessera.log")"
    return 1
  fi
  xdotool windowfocus --sync "$id"
  sleep 1
}
# Escape ends the program; it must end by itself.
close_window() {
  xdotool windowfocus --sync "$id" key Escape
  timeout 10 tail --pid="$window" -f /dev/null || fail "tessera did not end on Escape"
  kill "$window" 2>/dev/null || true
  window=""
}
same_picture() {
  [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]
}

# The reference: the window right after start, then after Load of the sample through its dialog.
load_through_dialog() {
  start_window || return 0
  import -window "$id" "$results/window-empty.png"
  xdotool key space  # Load has the focus at start
  if ! timeout 30 xdotool search --sync --onlyvisible --name "Load Configuration From File" \
    >/dev/null; then
    fail "Load showed no file dialog"
    close_window
    return 0
  fi
  sleep 1
  xdotool type --delay 10 "$sample"
  xdotool key Return
  sleep 1
  xdotool windowfocus --sync "$id"
  sleep 0.5
  import -window "$id" "$results/window-loaded.png"
  close_window
  if same_picture "$results/window-empty.png" "$results/window-loaded.png"; then
    fail "loading $sample through the Load dialog changed nothing in the window"
  fi
}

# tessera FILE.cvx must show exactly what Load of that file shows.
start_with_file() {
  [ -f "$results/window-loaded.png" ] || return 0
  start_window "$sample" || return 0
  import -window "$id" "$results/window-started-with-file.png"
  close_window
  if same_picture "$results/window-started-with-file.png" "$results/window-loaded.png"; then
    echo "tessera $sample shows the sample loaded, as Load does"
    [ -z "$screenshot" ] || cp "$results/window-started-with-file.png" "$screenshot"
  elif same_picture "$results/window-started-with-file.png" "$results/window-empty.png"; then
    fail "the installed tessera ignores its file argument: \"tessera $sample\" starts with an" \
      "empty editor instead of the loaded sample (compare $results/window-*.png)"
  else
    fail "\"tessera $sample\" shows something other than what Load of it shows" \
      "(compare $results/window-started-with-file.png and window-loaded.png)"
  fi
}

load_through_dialog
start_with_file

step "done"
if [ "$failures" -gt 0 ]; then
  echo "package test: $failures failed; pictures and logs in $results" >&2
  exit 1
fi
echo "package test: passed in $(($(date +%s) - started_at)) s"
