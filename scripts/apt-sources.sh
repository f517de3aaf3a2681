# Sourced by scripts/test-package.sh: the archive a suite comes from, as this machine's apt
# sources name it. The project names no archive of its own; where apt names none, there is none.

# The apt source files of this machine, one-line lists and deb822 .sources alike.
apt_source_files() {
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
    /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && echo "$file"
  done
  return 0
}

# apt_source_uri SUITE FILE...: the URI of the first enabled binary ("deb") source in FILE... that
# serves SUITE, without a trailing slash; prints nothing when none does.
apt_source_uri() {
  local suite="$1"
  shift
  [ $# -gt 0 ] || return 0
  awk -v suite="$suite" '
    function has(list, word,    n, i, words) {
      n = split(list, words, /[ \t]+/)
      for (i = 1; i <= n; i++) if (words[i] == word) return 1
      return 0
    }
    function answer(uri) {
      sub(/\/+$/, "", uri)
      print uri
      done = 1
      exit
    }
    # The deb822 stanza read so far: its binary source, if enabled and for the suite.
    function stanza_end(    n, uris) {
      if (has(types, "deb") && tolower(enabled) != "no" && has(suites, suite)) {
        n = split(uri_list, uris, /[ \t]+/)
        if (n > 0 && uris[1] != "") answer(uris[1])
      }
      types = uri_list = suites = enabled = ""
    }
    FNR == 1 { stanza_end(); deb822 = FILENAME ~ /\.sources$/ }
    /^[ \t]*#/ { next }
    deb822 && /^[ \t]*$/ { stanza_end(); next }
    # A continuation line (an embedded key, say) belongs to a field not read here.
    deb822 && /^[ \t]/ { next }
    deb822 {
      field = tolower($0); sub(/:.*/, "", field)
      value = $0; sub(/^[^:]*:[ \t]*/, "", value); sub(/[ \t]+$/, "", value)
      if (field == "types") types = value
      else if (field == "uris") uri_list = value
      else if (field == "suites") suites = value
      else if (field == "enabled") enabled = value
      next
    }
    # One-line form: deb [options] URI SUITE COMPONENT...
    $1 == "deb" {
      i = 2
      if ($i ~ /^\[/) {
        while (i <= NF && $i !~ /\]$/) i++
        i++
      }
      if ($(i + 1) == suite) answer($i)
    }
    END { if (!done) stanza_end() }
  ' "$@"
}

# apt_mirror SUITE: as apt_source_uri, from this machine's apt sources; fails with a message
# naming what was looked for where, when no source serves SUITE.
apt_mirror() {
  local suite="$1" files uri
  mapfile -t files < <(apt_source_files)
  uri=$(apt_source_uri "$suite" "${files[@]}")
  if [ -z "$uri" ]; then
    echo "$(basename "$0"): no apt source on this machine serves the suite $suite (looked in" \
      "${files[*]:-/etc/apt/sources.list and /etc/apt/sources.list.d/, which hold none});" \
      "add one to the apt sources, as for any Debian package" >&2
    return 1
  fi
  echo "$uri"
}
