#!/usr/bin/env bash
# The Windows installer under Wine, in a fresh prefix of its own: a silent install, then its
# files, the .cvx file type and its open command, the installed-programs entry and the system
# PATH; a sample opened by its file type, whose name the editor window's title must show; the
# same package again, and a newer one over it (one entry, the newer version); an older one over
# that, refused with a message; a silent uninstall, after which nothing of tessera may be left in
# the files or the registry, the settings of the user who removed it included. Prints the package's size and the install and uninstall times.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/deps.sh wine64 xvfb xauth openbox x11-utils >/dev/null
msi=$(scripts/package-msi.sh | tail -n 1)
version=$(sed -n 's/^project(tessera VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
newer_version=$(echo "$version" | awk -F. '{ printf "%d.%d.%d", $1, $2, $3 + 1 }')
newer=$(scripts/package-msi.sh --version "$newer_version" | tail -n 1)

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
export WINEDEBUG=-all
export WINEPREFIX=$root/build-windows/wine-msi
# No Mono or Gecko installers, and no menu entries written into the host's home.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
hang_limit=300

source scripts/virtual-display.sh
work=$(mktemp -d)
cleanup() {
  local status=$?
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
  stop_virtual_display
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
  echo "FAILED: $*"
  exit 1
}
guarded() {
  timeout --foreground --kill-after=10 "$hang_limit" "$@"
}
now() {
  date +%s.%N
}
seconds_since() {
  awk -v from="$1" -v to="$(now)" 'BEGIN { printf "%.1f", to - from }'
}

# A display of our own: the editor window opened by the file type shows on it.
start_virtual_display "$work"

echo "== a fresh Wine prefix"
rm -rf "$WINEPREFIX"
guarded "$wine" wineboot --init >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log"; fail "wineboot"; }
"$wineserver" -w
"$wineserver" -p >"$work/wineserver.log" 2>&1 </dev/null

# A registry value as reg.exe prints it, without the line's name and type; empty when absent.
reg_value() {
  local key=$1 name=${2:-}
  local args=(/ve)
  [ -n "$name" ] && args=(/v "$name")
  guarded "$wine" reg query "$key" "${args[@]}" 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *[^ ].*  *REG_[A-Z_]*  *//p' | head -n 1
}
msiexec() {
  guarded "$wine" msiexec "$@" >>"$work/msiexec.out" 2>&1
}
product_code() {
  msiinfo export "$1" Property | tr -d '\r' | sed -n 's/^ProductCode\t//p'
}
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
environment_key='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
folder="$WINEPREFIX/drive_c/Program Files/tessera"
# Windows puts a per-machine package's menu entry among all users' programs; Wine 8 puts it among
# those of the user who installs it.
menu_entries=("$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/tessera.lnk"
  "$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/tessera.lnk")
menu_entry() {
  ls "${menu_entries[@]}" 2>/dev/null | head -n 1
}

echo "== install $(basename "$msi") ($(stat -c %s "$msi") bytes)"
started=$(now)
msiexec /i "Z:$root/$msi" /qn /l*v "Z:$work/install.log" || { cat "$work/install.log"; fail "install"; }
echo "installed in $(seconds_since "$started") s"

for file in tessera.exe tessera-cli.exe README.txt LICENSE.txt; do
  [ -f "$folder/$file" ] || fail "$file is not in Program Files\\tessera"
done
cmp "$folder/LICENSE.txt" <(sed 's/$/\r/' LICENSE) || fail "LICENSE.txt is not the licence"
[ -n "$(menu_entry)" ] || fail "no Start-menu entry"
[ "$(reg_value 'HKCR\.cvx')" = tessera.cvx ] || fail ".cvx is not tessera.cvx"
command=$(reg_value 'HKCR\tessera.cvx\shell\open\command')
[ "$command" = '"C:\Program Files\tessera\tessera.exe" "%1"' ] || fail "the open command is $command"
code=$(product_code "$msi")
entry="$uninstall_key\\$code"
[ "$(reg_value "$entry" DisplayVersion)" = "$version" ] || fail "no installed-programs entry $code"
[ "$(reg_value "$entry" Publisher)" = "the tessera developers" ] || fail "no publisher"
[ "$(reg_value "$entry" HelpLink)" = 'C:\Program Files\tessera\README.txt' ] || fail "no help link"
case ";$(reg_value "$environment_key" PATH);" in
  *';C:\Program Files\tessera\;'* | *';C:\Program Files\tessera;'*) ;;
  *) fail "the system PATH does not hold the install folder" ;;
esac
guarded "$wine" cmd /c "tessera-cli --version" 2>/dev/null | tr -d '\r' >"$work/version.out" || true
grep -q "^tessera-cli $version\$" "$work/version.out" || fail "tessera-cli is not found from a command prompt"
echo "files, file type, installed-programs entry, PATH: as expected"

echo "== a sample opened by its file type"
sample_name="sample Konfigurätion.cvx"
build/cli/tessera-cli sample "$work/$sample_name" >/dev/null 2>&1 ||
  guarded "$wine" "$folder/tessera-cli.exe" sample "Z:$work/$sample_name" >/dev/null 2>&1 ||
  fail "cannot make a sample"
guarded "$wine" start /unix "$work/$sample_name" >/dev/null 2>&1 &
# Found and closed from outside by window messages, as in the window's own tests.
guarded "$wine" build-windows/tests/win32/editor-driver.exe - opened-by-file-type \
  "name=$sample_name" >"$work/driver.out" 2>"$work/driver.err" ||
  { cat "$work/driver.out"; fail "no window's title names $sample_name"; }
grep -a "^the window's title: " "$work/driver.out" | tr -d '\r'
# The load moved the file dialogs to the sample's folder: a setting the removal must take too.
remembered=$(reg_value 'HKCU\Software\tessera' files/lastFolder)
[ -n "$remembered" ] || fail "the window did not remember the sample's folder"
echo "the remembered folder: $remembered"

echo "== the same package again, then a newer one over it"
msiexec /i "Z:$root/$msi" /qn || fail "installing the same version again"
msiexec /i "Z:$root/$newer" /qn /l*v "Z:$work/upgrade.log" || { cat "$work/upgrade.log"; fail "upgrade"; }
[ -z "$(reg_value "$entry" DisplayVersion)" ] || fail "the older version is still listed"
newer_entry="$uninstall_key\\$(product_code "$newer")"
[ "$(reg_value "$newer_entry" DisplayVersion)" = "$newer_version" ] || fail "the newer version is not listed"
[ -f "$folder/tessera.exe" ] || fail "the upgrade lost tessera.exe"

echo "== an older package over a newer one is refused"
status=0
msiexec /i "Z:$root/$msi" /qn /l*v "Z:$work/downgrade.log" || status=$?
[ "$status" -ne 0 ] || fail "the older package installed over the newer"
# Windows shows the package's own words; Wine's quiet install only ends, so read them from it.
refusal=$(msiinfo export "$msi" LaunchCondition | tr -d '\r' | sed -n 's/^NOT WIX_DOWNGRADE_DETECTED\t//p')
[ -n "$refusal" ] || fail "the package has no words for a downgrade"
[ "$(reg_value "$newer_entry" DisplayVersion)" = "$newer_version" ] || fail "the refusal changed what was installed"
echo "refused (exit $status): $refusal"

echo "== uninstall"
started=$(now)
msiexec /x "Z:$root/$newer" /qn /l*v "Z:$work/uninstall.log" || { cat "$work/uninstall.log"; fail "uninstall"; }
echo "uninstalled in $(seconds_since "$started") s"
[ ! -e "$folder" ] || fail "Program Files\\tessera is still there: $(ls "$folder")"
[ -z "$(menu_entry)" ] || fail "the Start-menu entry is still there"
"$wineserver" -k
"$wineserver" -w
# Its names, not the checkout's path (which may hold the word, and is in Wine's own keys).
if grep -i -n -E 'tessera\.(cvx|exe|ico)|tessera-cli|\\\\tessera(\\\\|\]|")' "$WINEPREFIX"/*.reg; then
  fail "the registry still names tessera"
fi
if find "$WINEPREFIX/drive_c" -iname '*tessera*' | grep .; then
  fail "files of tessera are left"
fi
echo "nothing of tessera is left"
