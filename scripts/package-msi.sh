#!/usr/bin/env bash
# Makes build-windows/tessera-<version>-x64.msi from the Windows build (scripts/build-windows.sh
# first): tessera.exe and tessera-cli.exe in %ProgramFiles%\tessera with README and LICENSE, a
# Start-menu entry, the .cvx file type, tessera-cli on the system PATH, and an entry under
# installed programs. Per machine, 64-bit; a newer package replaces an older one, and an older
# one is refused. `--version X.Y.Z` builds the same programs under another version (the upgrade
# test's newer package); the path of the package is printed last.
set -euo pipefail
cd "$(dirname "$0")/.."

version=$(sed -n 's/^project(tessera VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
if [ "${1:-}" = --version ]; then
  version=${2:?--version needs X.Y.Z}
fi
publisher="the tessera developers"

scripts/deps.sh wixl msitools icoutils >&2
window=build-windows/app/win32/tessera.exe
cli=build-windows/cli/tessera-cli.exe
for exe in "$window" "$cli"; do
  [ -f "$exe" ] || { echo "package-msi: $exe is missing: run scripts/build-windows.sh first" >&2; exit 1; }
done

stage=build-windows/msi-$version
msi=build-windows/tessera-$version-x64.msi
rm -rf "$stage" "$msi"
mkdir -p "$stage"
x86_64-w64-mingw32-strip -o "$stage/tessera.exe" "$window"
x86_64-w64-mingw32-strip -o "$stage/tessera-cli.exe" "$cli"
sed "s/@VERSION@/$version/; s/\$/\r/" data/windows/README.txt.in >"$stage/README.txt"
sed 's/$/\r/' LICENSE >"$stage/LICENSE.txt"
icotool -c -o "$stage/tessera.ico" resources/icons/tessera-{16,24,32,48,64,256}.png
sed -e "s|@VERSION@|$version|g" -e "s|@PUBLISHER@|$publisher|g" -e "s|@STAGE@|$stage|g" \
  -e "s|@ICON@|$stage/tessera.ico|g" data/windows/tessera.wxs.in >"$stage/tessera.wxs"
wixl -a x64 -o "$msi" "$stage/tessera.wxs" >&2

# What wixl cannot write. The install folder joins the system PATH (and leaves it on removal),
# the help link of the installed-programs entry names the README where it was installed, and
# removal takes the settings of the user who removes it (HKCU\Software\tessera: the remembered
# folder and the line-log switch) with the window. The line logs themselves stay: they are the
# user's record of what went over the wire.
printf 'Environment\tName\tValue\tComponent_\ns72\tl255\tL255\ts72\nEnvironment\tEnvironment\n%s\n' \
  $'SystemPath\t=-*PATH\t[~];[INSTALLDIR]\tCommandLine' >"$stage/Environment.idt"
msibuild "$msi" -i "$stage/Environment.idt"
msibuild "$msi" \
  -q "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('RemoveEnvironmentStrings', 3300)" \
  -q "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('WriteEnvironmentStrings', 5200)" \
  -q "INSERT INTO CustomAction (Action, Type, Source, Target) VALUES ('HelpLinkToReadme', 51, 'ARPHELPLINK', '[INSTALLDIR]README.txt')" \
  -q "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('HelpLinkToReadme', 1001)" \
  -q "INSERT INTO \`Registry\` (\`Registry\`, \`Root\`, \`Key\`, \`Name\`, \`Component_\`) VALUES ('UserSettings', 1, 'Software\\tessera', '-', 'Window')"
echo "$msi"
