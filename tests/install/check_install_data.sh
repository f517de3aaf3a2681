#!/usr/bin/env bash
# Checks the files installed beside the programs against the tools that read them, and the
# manual pages and the bash completion against what the programs themselves accept.
# usage: check_install_data.sh CHECK DATA_SOURCE_DIR DATA_BUILD_DIR APP_ID VERSION TESSERA
#          TESSERA_CLI TESSERA_SIM    (TESSERA is "none" in a build without the window)
set -euo pipefail

check="$1" source="$2" data="$3" app_id="$4" version="$5" tessera="$6" cli="$7" sim="$8"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Whether the man page mentions a pattern, reading roff's escaped hyphens as plain ones.
page_has() {
  local text
  text=$(sed 's/\\-/-/g' "$data/man/$1.1")
  grep -q -- "$2" <<<"$text"
}

# Subcommands, then each subcommand's options, from tessera-cli's own help.
cli_commands() {
  "$cli" --help | awk '/^Subcommands:/ {on = 1; next} on && NF {print $1}'
}
options_of() {
  "$@" --help | grep -oE '^  (-[a-z],)?--[a-z0-9-]+' | sed -E 's/^ +(-[a-z],)?//' |
    { grep -vx -- '--help' || true; }
}
sim_faults() {
  "$sim" --help | sed -n '/--fault/,/^  --trace/p' | grep -oE '^ {20,}[a-z0-9-]+(=k)?:' |
    tr -d ' :'
}

# What bash completion offers for the words typed so far (the last may be empty).
complete_words() {
  bash -c '
    source /usr/share/bash-completion/bash_completion
    source "$1"
    COMP_WORDS=("${@:2}")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    _tessera_cli
    printf "%s\n" "${COMPREPLY[@]}" | sort' _ "$completion" "$@"
}

case "$check" in
  versions)
    # Each program answers --version without a display.
    for program in "$tessera" "$cli" "$sim"; do
      [ "$program" = none ] && continue
      name=$(basename "$program")
      got=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --version) ||
        fail "$name --version failed"
      want="$name $version
MIT licence"
      [ "$got" = "$want" ] || fail "$name --version printed \"$got\", not \"$want\""
    done
    ;;
  desktop-entry)
    desktop-file-validate "$data/$app_id.desktop" || fail "desktop-file-validate refused the entry"
    grep -qx 'Exec=tessera %f' "$data/$app_id.desktop" || fail "the entry does not pass the file"
    ;;
  metainfo)
    appstreamcli validate --no-net --strict "$data/$app_id.metainfo.xml" ||
      fail "appstreamcli refused the metainfo"
    ;;
  mime-type)
    # The definition as the desktop's database builds it: *.cvx maps to the type.
    mime=$(mktemp -d)
    trap 'rm -rf "$mime"' EXIT
    mkdir "$mime/packages"
    cp "$data/tessera.xml" "$mime/packages/"
    update-mime-database "$mime" >/dev/null || fail "update-mime-database refused the definition"
    type=$(sed -n 's/^MimeType=\([^;]*\);$/\1/p' "$data/$app_id.desktop")
    grep -qx "[0-9]*:$type:\*\.cvx" "$mime/globs2" || fail "*.cvx does not map to $type"
    ;;
  man-pages)
    for page in tessera tessera-cli tessera-sim; do
      warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
        "$data/man/$page.1" 2>&1 >/dev/null)
      [ -z "$warnings" ] || fail "$page.1 renders with warnings: $warnings"
      [ -s "$data/man/$page.1.gz" ] || fail "$page.1.gz was not made"
    done
    # Every command, option and fault the programs accept is in their pages.
    for command in $(cli_commands); do
      page_has tessera-cli "^\.B.* $command\b" ||
        fail "tessera-cli.1 does not describe the command $command"
      for option in $(options_of "$cli" "$command"); do
        page_has tessera-cli "$option\b" ||
          fail "tessera-cli.1 does not describe $command $option"
      done
    done
    for option in --version $(options_of "$sim"); do
      page_has tessera-sim "$option\b" || fail "tessera-sim.1 does not describe $option"
    done
    for fault in $(sim_faults); do
      page_has tessera-sim "^\.BI\? ${fault%=k}\b" ||
        fail "tessera-sim.1 does not describe the fault $fault"
    done
    for option in --version --help; do
      page_has tessera "$option\b" || fail "tessera.1 does not describe $option"
    done
    ;;
  bash-completion)
    completion="$source/tessera-cli.bash"
    expected=$(cli_commands | sort)
    got=$(complete_words tessera-cli "")
    [ "$got" = "$expected" ] || fail "commands offered: $(echo $got); expected: $(echo $expected)"
    for command in $(cli_commands); do
      expected=$( (echo --help; options_of "$cli" "$command") | sort)
      got=$(complete_words tessera-cli "$command" --)
      [ "$got" = "$expected" ] ||
        fail "options offered after $command: $(echo $got); expected: $(echo $expected)"
    done
    got=$(complete_words tessera-cli download --baud "")
    [ "$(echo $got)" = "14400 28800 57600 9600" ] || fail "speeds offered: $(echo $got)"
    got=$(complete_words tessera-cli upload --port COM1)
    [ "$(echo $got)" = "COM1 COM10 COM11 COM12 COM13 COM14 COM15 COM16" ] ||
      fail "ports offered for COM1: $(echo $got)"
    ;;
  *)
    echo "unknown check $check" >&2
    exit 2
    ;;
esac

if [ "$failures" -gt 0 ]; then
  exit 1
fi
echo "$check: ok"
