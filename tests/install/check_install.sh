#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what an installed configurator needs:
# the files laid out in their standard places, a desktop entry and metainfo that validate, a
# Debian package that holds the same files, and an installed configurator that keeps its files in
# the user's data folder while its program folder stays untouched.
#
# Usage: check_install.sh BUILD_DIR FIXTURES_DIR LANGUAGES_DIR
set -euo pipefail
build=$1
fixtures=$2
languages=$3
id=example.trelmo.QX40917Configurator

work=$(mktemp -d)
cleanup() {
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

echo "== cmake --install"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
expected=(
  bin/qx40917
  bin/qx40917-configurator
  bin/qx40917-report
  share/applications/$id.desktop
  share/metainfo/$id.metainfo.xml
  share/icons/hicolor/scalable/apps/$id.svg
  share/man/man1/qx40917.1.gz
  share/man/man1/qx40917-configurator.1.gz
  share/man/man1/qx40917-report.1.gz
)
for size in 16 24 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for f in "${expected[@]}"; do
  [ -s "$prefix/$f" ] || fail "cmake --install did not lay out $f"
done
[ -d "$prefix/share/qx40917/LANGUAGE" ] || fail "no shipped language folder share/qx40917/LANGUAGE"
# Every shipped language file and flag, as it is kept in the sources (a language file keeps its
# byte-order mark and CR LF), and the languages every installation offers among them.
shipped=()
while IFS= read -r -d '' f; do
  shipped+=("share/qx40917/LANGUAGE/${f##*/}")
  cmp -s "$f" "$prefix/share/qx40917/LANGUAGE/${f##*/}" || fail "cmake --install did not lay out ${f##*/} as shipped"
done < <(find "$languages" -maxdepth 1 -type f \( -name '*.lng' -o -name '*.bmp' \) -print0)
for f in Italiano.lng Italiano.bmp Deutsch.lng Deutsch.bmp Français.lng Français.bmp Español.lng Español.bmp English.bmp; do
  [ -s "$prefix/share/qx40917/LANGUAGE/$f" ] || fail "no $f in share/qx40917/LANGUAGE"
done
[ "$(find "$prefix/share/qx40917/LANGUAGE" -type f | wc -l)" -eq "${#shipped[@]}" ] ||
  fail "share/qx40917/LANGUAGE holds files that are not shipped: $(ls "$prefix/share/qx40917/LANGUAGE")"
# A PNG's width and height are the big-endian words at bytes 16 and 20.
png_size() {
  od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", (($1*256+$2)*256+$3)*256+$4, (($5*256+$6)*256+$7)*256+$8 }'
}
for size in 16 24 32 48 64 128 256; do
  got=$(png_size "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png")
  [ "$got" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $got"
done

echo "== validators"
# Hints and warnings count too: the entry must come out clean.
report=$(desktop-file-validate "$prefix/share/applications/$id.desktop" 2>&1) || fail "desktop entry: $report"
[ -z "$report" ] || fail "desktop entry: $report"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"
for page in qx40917 qx40917-configurator qx40917-report; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$prefix/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man page $page: $warnings"
done

echo "== --version"
version=$("$prefix/bin/qx40917" --version)
[[ $version =~ ^qx40917\ [0-9]\.[0-9]{3}$ ]] || fail "qx40917 --version printed \"$version\""
gui_version=$("$prefix/bin/qx40917-configurator" --version)
[ "$gui_version" = "qx40917-configurator ${version#qx40917 }" ] || fail "qx40917-configurator --version printed \"$gui_version\""
report_version=$(env -i PATH="$PATH" "$prefix/bin/qx40917-report" --version 2>/dev/null)
[ "$report_version" = "qx40917-report ${version#qx40917 }" ] || fail "qx40917-report --version printed \"$report_version\""

echo "== the installed report tool writes a report without a display"
env -i PATH="$PATH" HOME="$work" "$prefix/bin/qx40917-report" "$fixtures/projects/report" -o "$work/report.html" \
  >"$work/report.txt" 2>&1 || fail "qx40917-report: $(cat "$work/report.txt")"
grep -q "192.168.0.12" "$work/report.html" || fail "the report lacks the connection table"

echo "== cpack -G DEB"
(cd "$build" && cpack -G DEB -B "$work/deb" >"$work/cpack.txt" 2>&1) || fail "cpack: $(cat "$work/cpack.txt")"
deb=$(ls "$work"/deb/qx40917_*.deb)
listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in "${expected[@]}" share/qx40917/LANGUAGE/ "${shipped[@]}"; do
  grep -qxF "./usr/$f" <<<"$listing" || fail "the package does not hold /usr/$f"
done
depends=$(dpkg-deb -f "$deb" Depends)
# libxml2 and libcurl are loaded when first needed, so the package names them itself; pugixml is
# linked into the programs.
for lib in libc6 libqt6widgets6 libxml2 libcurl4; do
  grep -q "$lib" <<<"$depends" || fail "the package does not depend on $lib: $depends"
done
if grep -q libpugixml <<<"$depends"; then fail "the package depends on pugixml, which the programs hold: $depends"; fi
[ "$(dpkg-deb -f "$deb" Version)" = "${version#qx40917 }" ] || fail "the package's version differs"

echo "== the installed configurator keeps its files in the user's data folder"
# A language file shipped with the package, offered to the installed program.
cp "$fixtures/texts/Test.lng" "$prefix/share/qx40917/LANGUAGE/Test.lng"
# The program folder cannot be written by a user; as root (CI) it still can, and then the
# installed layout alone (share/qx40917 beside bin) keeps the program from writing there.
chmod 555 "$prefix/bin"
before=$(ls -A "$prefix/bin")
home=$work/home
mkdir -p "$home"
data=$home/data/qx40917-configurator

# Starts the installed configurator offscreen, waits until it has made its folders, then ends it
# with SIGTERM, on which it closes its window and writes its settings. The (empty) PROJECTS folder
# of an earlier run goes first, so that its appearance shows that this run is under way.
run_configurator() {
  rmdir "$data/PROJECTS" 2>/dev/null || true
  env -i PATH="$PATH" HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime" \
    QT_QPA_PLATFORM=offscreen "$prefix/bin/qx40917-configurator" >"$work/out.txt" 2>&1 &
  local pid=$!
  for _ in $(seq 100); do
    [ -d "$data/PROJECTS" ] && break
    sleep 0.1
  done
  [ -d "$data/PROJECTS" ] || { kill -KILL $pid; fail "no PROJECTS folder in $data: $(cat "$work/out.txt")"; }
  kill -TERM $pid
  local status=0
  wait $pid || status=$?
  [ $status -eq 0 ] || fail "the configurator ended with status $status: $(cat "$work/out.txt")"
}
mkdir -p "$home/runtime"
chmod 700 "$home/runtime"
run_configurator
for f in Atelier.xml MASTER PROJECTS LANGUAGE; do
  [ -e "$data/$f" ] || fail "no $f in the user's data folder"
done
[ "$(ls -A "$prefix/bin")" = "$before" ] || fail "the configurator wrote into its program folder"
grep -q "<language>English</language>" "$data/Atelier.xml" || fail "unexpected settings: $(cat "$data/Atelier.xml")"

# The shipped language is found: chosen in the settings, it is still the language after a run
# (a language without its file falls back to English).
sed -i 's|<language>English</language>|<language>Test</language>|' "$data/Atelier.xml"
run_configurator
grep -q "<language>Test</language>" "$data/Atelier.xml" || fail "the shipped language was not found: $(cat "$data/Atelier.xml")"
[ ! -e "$data/LANGUAGE/Test.lng" ] || fail "the shipped language file was copied"
# So is a language the package ships, by its name with a letter beyond ASCII.
sed -i 's|<language>Test</language>|<language>Français</language>|' "$data/Atelier.xml"
run_configurator
grep -q "<language>Français</language>" "$data/Atelier.xml" || fail "Français was not found: $(cat "$data/Atelier.xml")"

echo "install check passed"
