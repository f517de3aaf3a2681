#!/usr/bin/env bash
# The archive scripts/test-package.sh takes for a suite: only ever one the apt sources name, in
# either of apt's formats, and a clear failure where they name none.
# usage: check_apt_sources.sh SCRIPTS_DIR
set -euo pipefail
source "$1/apt-sources.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
expect() {
  local what="$1" want="$2" got
  shift 2
  got=$(apt_source_uri "$@")
  if [ "$got" != "$want" ]; then
    echo "FAIL: $what: got \"$got\", expected \"$want\"" >&2
    failures=$((failures + 1))
  fi
}

cat >"$work/debian.sources" <<'SOURCES'
# URIs: http://commented.example/debian
Types: deb deb-src
URIs: http://one.example/debian/ http://two.example/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 Suites: bookworm-security
 .
 -----END PGP PUBLIC KEY BLOCK-----

Types: deb
URIs: http://disabled.example/debian-security
Suites: bookworm-security
Enabled: no

types: deb
uris: http://security.example/debian-security
suites: bookworm-security
SOURCES
cat >"$work/sources-only.sources" <<'SOURCES'
Types: deb-src
URIs: http://source-only.example/debian
Suites: trixie
SOURCES
cat >"$work/other.list" <<'LIST'
# deb http://commented.example/debian trixie main
deb-src http://source-only.example/debian trixie main
deb [arch=amd64 signed-by=/usr/share/keyrings/other.gpg] http://three.example/debian trixie main
deb [ arch=amd64 ] http://four.example/debian/ trixie-updates main
deb http://five.example/other cloud-bookworm main
LIST

expect "the first URI of a deb822 stanza" http://one.example/debian \
  bookworm "$work/debian.sources" "$work/other.list"
expect "a second suite of the stanza" http://one.example/debian \
  bookworm-updates "$work/debian.sources"
expect "past a disabled stanza and an embedded key, lower-case fields" \
  http://security.example/debian-security bookworm-security "$work/debian.sources"
expect "one-line form with options" http://three.example/debian \
  trixie "$work/sources-only.sources" "$work/other.list"
expect "options with spaces, trailing slash dropped" http://four.example/debian \
  trixie-updates "$work/other.list"
expect "a suite nobody serves" "" bullseye "$work/debian.sources" "$work/other.list"
expect "no files at all" "" bookworm

# The failure names the suite; nothing is printed in place of an archive.
apt_source_files() { echo "$work/other.list"; }
if got=$(apt_mirror bookworm 2>"$work/err"); then
  echo "FAIL: apt_mirror found \"$got\" where no source serves bookworm" >&2
  failures=$((failures + 1))
elif [ -n "$got" ] || ! grep -q "no apt source on this machine serves the suite bookworm" \
  "$work/err"; then
  echo "FAIL: apt_mirror's failure: \"$got\", $(cat "$work/err")" >&2
  failures=$((failures + 1))
fi
[ "$(apt_mirror trixie)" = http://three.example/debian ] ||
  { echo "FAIL: apt_mirror trixie" >&2; failures=$((failures + 1)); }

if [ "$failures" -gt 0 ]; then
  exit 1
fi
echo "apt sources: all cases pass"
