#!/usr/bin/env bash
# Q7 as a user or a packager meets it: a clean copy of the tree built Release, with no option
# given, by g++ and by clang (no warning in the program's own sources); `cmake --install` into
# a temporary prefix, every installed file checked; the manual pages rendered without a warning
# and true to the programs' options; the desktop entry validated; the Debian package built and
# listed, and, as root on Debian, installed with apt, played from its path and removed.
#
#   tests/scripts/install_release.sh BUILD_DIR
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
: "${1:?usage: $0 BUILD_DIR}"
# Its builds are its own: under the sanitizers' suite they would only be made a second time.
if grep -qs '^Q7_SANITIZE:BOOL=ON' "$1/CMakeCache.txt"; then
    echo "SKIP: the clean Release builds and the install are checked by the plain suite"
    exit 0
fi

fail() {
    echo "FAIL: $*"
    exit 1
}

for tool in g++ clang++ cmake groff man desktop-file-validate; do
    command -v "$tool" >/dev/null || {
        echo "SKIP: $tool is not installed (scripts/setup installs it)"
        exit 0
    }
done

work=$(mktemp -d)
socket=q7-install-$$
cleanup() {
    tmux -L "$socket" kill-server >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT

version=$(sed -nE 's/^project\(q7 VERSION ([0-9.]+).*/\1/p' "$source_dir/CMakeLists.txt")
[ -n "$version" ] || fail "no version in CMakeLists.txt's project()"

# A clean copy: the files git knows of (and new ones not ignored), without any build folder.
mkdir "$work/src"
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
        xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh |
        tar --null -T - -cf -) | tar -C "$work/src" -xf - || fail "copying the tree"
else
    tar -C "$source_dir" --exclude='./build*' -cf - . | tar -C "$work/src" -xf - || fail "copying the tree"
fi

# Release with each compiler, as CMake's habits have it: no option but the build type. The
# builds yield to the rest of the suite running beside them.
for cxx in g++ clang++; do
    b=$work/build-$cxx
    CXX=$cxx nice -n 10 cmake -S "$work/src" -B "$b" -DCMAKE_BUILD_TYPE=Release >"$work/$cxx.log" 2>&1 ||
        fail "$cxx: configuring: $(tail -20 "$work/$cxx.log")"
    nice -n 10 cmake --build "$b" -j"$(nproc)" >>"$work/$cxx.log" 2>&1 ||
        fail "$cxx: the Release build failed: $(grep -m10 -E 'error|Error' "$work/$cxx.log")"
    # Warnings in the tests are theirs to mend; in what is installed, a user would see them.
    warnings=$(grep -E '^[^ ]*(apps|game|wheel|players|goals|platform|hosts|fuzz)/[^ ]*: warning:' \
        "$work/$cxx.log" | sed "s|$work/src/||" | sort -u)
    [ -z "$warnings" ] || fail "$cxx: Release warnings in the program's sources:
$warnings"
done

# cmake --install into a temporary prefix: these files, no others.
prefix=$work/prefix
cmake --install "$work/build-g++" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    fail "cmake --install: $(tail -20 "$work/install.log")"
expected="bin/q7
bin/q7-proof
bin/q7-sim
share/applications/q7.desktop
share/doc/q7/LICENSE
share/doc/q7/README.md
share/doc/q7/changelog.gz
share/doc/q7/copyright
share/doc/q7/docs/benchmarks.md
share/doc/q7/docs/internals.md
share/icons/hicolor/128x128/apps/q7.png
share/icons/hicolor/256x256/apps/q7.png
share/icons/hicolor/48x48/apps/q7.png
share/man/man6/q7-proof.6.gz
share/man/man6/q7-sim.6.gz
share/man/man6/q7.6.gz"
installed=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
expected=$(LC_ALL=C sort <<<"$expected")
[ "$installed" = "$expected" ] || fail "installed files differ from those expected:
$(diff <(echo "$expected") <(echo "$installed"))"
for p in q7 q7-sim q7-proof; do
    [ -x "$prefix/bin/$p" ] || fail "bin/$p is not executable"
done
[ "$("$prefix/bin/q7" --version)" = "q7 $version" ] || fail "q7 --version: $("$prefix/bin/q7" --version)"
[ -n "$(cmp -s "$prefix/share/doc/q7/LICENSE" "$source_dir/LICENSE" && echo same)" ] ||
    fail "the installed LICENSE is not the tree's"

# The installed programs stand alone: a short game headless, and the checker's refusal.
printf 'key ESC\nkey ENTER\n' | (cd "$work" && "$prefix/bin/q7-sim") >"$work/sim.out" 2>&1
status=$?
[ "$status" = 1 ] || fail "the installed q7-sim: status $status: $(tail -5 "$work/sim.out")"
grep -q '^--- screen at' "$work/sim.out" || fail "the installed q7-sim printed no screen"
"$prefix/bin/q7-proof" >/dev/null 2>&1
[ $? = 1 ] || fail "the installed q7-proof without a file: not status 1"

# The manual pages: rendered by man and groff with every warning on, none given; each with
# its sections, the version, and every option its program accepts.
for page in q7 q7-sim q7-proof; do
    file=$prefix/share/man/man6/$page.6.gz
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -l "$file" >"$work/$page.txt" 2>"$work/$page.err" ||
        fail "man -l $page: $(cat "$work/$page.err")"
    [ ! -s "$work/$page.err" ] || fail "man -l $page warns: $(cat "$work/$page.err")"
    for device in utf8 ascii; do
        zcat "$file" | groff -k -ww -z -man -T"$device" 2>"$work/$page.err" ||
            fail "groff $page: $(cat "$work/$page.err")"
        [ ! -s "$work/$page.err" ] || fail "groff -T$device $page warns: $(cat "$work/$page.err")"
    done
    sections=(NAME SYNOPSIS DESCRIPTION OPTIONS FILES ENVIRONMENT "EXIT STATUS" EXAMPLES BUGS
        "SEE ALSO")
    [ "$page" = q7 ] && sections+=(KEYS)
    for section in "${sections[@]}"; do
        grep -qx "$section" "$work/$page.txt" || fail "$page(6) has no $section section"
    done
    grep -q "q7 $version" "$work/$page.txt" || fail "$page(6) does not carry the version $version"
done
options_of() { grep -oE -- '--[a-z][a-z-]*' | sort -u; }
for option in $("$prefix/bin/q7" --help | options_of); do
    grep -qE -- "^ +$option([ =[]|$)" "$work/q7.txt" || fail "q7(6) does not describe $option"
done
for option in $("$prefix/bin/q7-sim" --help | options_of); do
    grep -qE -- "^ +$option([ =[]|$)" "$work/q7-sim.txt" || fail "q7-sim(6) does not describe $option"
done
for option in $("$prefix/bin/q7-proof" 2>&1 </dev/null | options_of); do
    grep -qE -- "^ +$option([ =[]|$)" "$work/q7-proof.txt" || fail "q7-proof(6) does not describe $option"
done

# The desktop entry: valid, and starting an installed program in its window.
desktop=$prefix/share/applications/q7.desktop
desktop-file-validate "$desktop" >"$work/desktop.err" 2>&1 || fail "q7.desktop: $(cat "$work/desktop.err")"
[ ! -s "$work/desktop.err" ] || fail "q7.desktop: $(cat "$work/desktop.err")"
exec_line=$(sed -n 's/^Exec=//p' "$desktop" | head -1)
[ -x "$prefix/bin/${exec_line%% *}" ] || fail "q7.desktop starts ${exec_line%% *}, which is not installed"
[[ " $exec_line " == *" --window "* ]] || fail "q7.desktop does not start the window: $exec_line"
# Its action "Q7 (spoken)": the same window, speaking.
spoken=$(sed -n '/^\[Desktop Action spoken\]/,/^\[/s/^Exec=//p' "$desktop")
[ "$spoken" = "$exec_line --speak" ] || fail "q7.desktop's spoken action starts '$spoken'"

# Its icon at each size: a PNG of that many dots square.
icon=$(sed -n 's/^Icon=//p' "$desktop")
for size in 48 128 256; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png
    [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$png is no PNG"
    [ "$(od -An -tu4 --endian=big -j16 -N8 "$png" | tr -s ' ')" = " $size $size" ] ||
        fail "$png is not ${size}x$size: $(od -An -tu4 --endian=big -j16 -N8 "$png")"
done

# The clang build installs too, and runs.
cmake --install "$work/build-clang++" --prefix "$work/prefix-clang" >/dev/null 2>&1 ||
    fail "cmake --install of the clang build"
[ "$("$work/prefix-clang/bin/q7" --version)" = "q7 $version" ] || fail "the clang build's q7 --version"

echo "PASS: Release with g++ and clang, installed, manual pages and desktop entry checked"

# The Debian package.
if ! command -v dpkg-shlibdeps >/dev/null || ! command -v dpkg-deb >/dev/null; then
    echo "skipped: the Debian package (dpkg-dev is not installed)"
    exit 0
fi
(cd "$work/build-g++" && cpack -G DEB) >"$work/cpack.log" 2>&1 || fail "cpack: $(tail -20 "$work/cpack.log")"
deb=$(ls "$work/build-g++"/q7_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "cpack made no q7_*.deb"
dpkg -c "$deb" >"$work/contents" || fail "dpkg -c $deb"
for path in ./usr/games/q7 ./usr/games/q7-sim ./usr/games/q7-proof ./usr/share/man/man6/q7.6.gz \
    ./usr/share/man/man6/q7-sim.6.gz ./usr/share/man/man6/q7-proof.6.gz \
    ./usr/share/applications/q7.desktop ./usr/share/icons/hicolor/48x48/apps/q7.png \
    ./usr/share/doc/q7/copyright ./usr/share/doc/q7/changelog.gz; do
    grep -qE " $path\$" "$work/contents" || fail "the package lacks $path"
done
! grep -qE ' \./usr/bin/' "$work/contents" || fail "the package puts programs in /usr/bin"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version: $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
[[ "$depends" == *libsdl2* && "$depends" == *libc6* ]] || fail "the package's dependencies: $depends"

# lintian: not one error or warning (hardening, stripping, changelog, maintainer and all).
if command -v lintian >/dev/null; then
    lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 ||
        fail "lintian on the package: $(grep -v 'root privileges' "$work/lintian.log")"
    tags=$(grep -E '^[EW]: ' "$work/lintian.log")
    [ -z "$tags" ] || fail "lintian: $tags"
else
    fail "lintian is not installed (scripts/setup installs it)"
fi

if [ "$(id -u)" != 0 ] || [ ! -e /etc/debian_version ] || ! command -v apt-get >/dev/null ||
    ! command -v tmux >/dev/null; then
    echo "skipped: installing the package with apt (only as root on Debian, with tmux)"
    exit 0
fi
if dpkg-query -W -f='${Status}' q7 2>/dev/null | grep -q "installed"; then
    echo "skipped: installing the package with apt (a q7 package is installed here already)"
    exit 0
fi
apt_get() {
    env DEBIAN_FRONTEND=noninteractive apt-get -q -y -o DPkg::Lock::Timeout=600 "$@" \
        >>"$work/apt.log" 2>&1
}
# One package test at a time on this machine: two at once would remove each other's q7.
exec 9>/tmp/q7-package-test.lock
flock 9
cp "$deb" "$work/q7.deb"
apt_get install "$work/q7.deb" || fail "apt install: $(tail -20 "$work/apt.log")"
removed=0
remove() {
    [ "$removed" = 1 ] && return
    removed=1
    apt_get purge q7 || echo "FAIL: apt purge q7: $(tail -20 "$work/apt.log")"
}
trap 'remove; cleanup' EXIT
[ -x /usr/games/q7 ] || fail "the package did not install /usr/games/q7"
[ "$(/usr/games/q7 --version)" = "q7 $version" ] || fail "/usr/games/q7 --version"

# q7 '?' from its installed path, in a real terminal: the usage text above the prompt.
tmux -L "$socket" -f /dev/null new-session -d -s t -x 80 -y 25 \
    "env PS1='$ ' bash --norc --noprofile" || fail "cannot start tmux"
tmux -L "$socket" send-keys -t t "/usr/games/q7 '?'; echo status=\$?" Enter
for ((i = 0; i < 400; i++)); do
    tmux -L "$socket" capture-pane -p -t t >"$work/screen"
    grep -q '^status=' "$work/screen" && break
    sleep 0.05
done
grep -q '^status=1$' "$work/screen" || fail "/usr/games/q7 '?': $(cat "$work/screen")"
grep -qF "A>Q7 ?[CR] で、コマンド表示。" "$work/screen" || fail "/usr/games/q7 '?' showed no usage text"

# man q7 finds the installed page (unless this system keeps no manual pages at all).
if grep -rqs 'path-exclude.*/usr/share/man' /etc/dpkg/dpkg.cfg.d/; then
    echo "note: dpkg on this system drops manual pages; man q7 not tried"
else
    LC_ALL=C.UTF-8 MANWIDTH=80 man q7 >"$work/man-q7.txt" 2>&1 || fail "man q7: $(cat "$work/man-q7.txt")"
    grep -q '^NAME' "$work/man-q7.txt" || fail "man q7 shows no page"
fi

remove
[ ! -e /usr/games/q7 ] && [ ! -e /usr/share/man/man6/q7.6.gz ] && [ ! -e /usr/share/applications/q7.desktop ] ||
    fail "removing the package left its files"
! dpkg-query -W -f='${Status}' q7 2>/dev/null | grep -q "installed" || fail "q7 is still installed"
echo "PASS: the package built, listed, installed with apt, played and removed"
