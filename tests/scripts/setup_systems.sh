#!/usr/bin/env bash
# scripts/setup on the systems it is meant for, played by stand-ins for dpkg-query, apt-get,
# apt-cache, clang and id: a set-up system is left alone in silence; a fresh one gets the
# packages by their plain names and the fuzzer runtime of the clang it has, whatever that
# runtime is called there, or none with one line saying so; apt's chatter stays in its log
# unless apt fails, and then the log is shown and setup fails. `--play` installs only what
# playing needs; on Debian nothing the tests use may be missing; a stamp of a set-up that
# already ran spares every question until the system's packages change.
#
#   tests/scripts/setup_systems.sh BUILD_DIR
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
setup=$source_dir/scripts/setup
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

# The only programs setup may find: the stand-ins, and the plain tools it needs. No real apt,
# dpkg or sudo is within reach.
tools=$work/tools
mkdir "$tools"
for tool in bash grep cut mktemp cat rm env head tail sed cksum stat dirname mkdir; do
    ln -s "$(command -v "$tool")" "$tools/$tool" || fail "no $tool"
done

# The stand-ins read and write one system's state in $SYSTEM: installed (one package a line),
# cache/NAME (what apt-cache show prints), clang_version, uid, apt_fails, calls (apt-get's
# arguments, one call a line).
cat >"$tools/dpkg-query" <<'EOF'
#!/bin/bash
# dpkg-query -W -f=FORMAT PACKAGE...: "NAME installed" for each installed one; an error for
# any other, as dpkg-query says of packages it never heard of.
echo "$*" >>"$SYSTEM/queries"
status=0
for package in "$@"; do
    case $package in -*) continue ;; esac
    if grep -qx -- "$package" "$SYSTEM/installed"; then
        echo "$package installed"
    else
        echo "dpkg-query: no packages found matching $package" >&2
        status=1
    fi
done
exit $status
EOF
cat >"$tools/apt-get" <<'EOF'
#!/bin/bash
echo "$*" >>"$SYSTEM/calls"
for i in 1 2 3; do echo "Get:$i http://mirror.invalid/debian stable/main amd64 something [1 kB]"; done
if [ -e "$SYSTEM/apt_fails" ]; then
    echo "E: Unable to locate package $(cat "$SYSTEM/apt_fails")" >&2
    exit 100
fi
case " $* " in
*" install "*)
    for a in "$@"; do
        case $a in -* | install | DPkg::* | Dpkg::*) ;; *)
            [ -e "$SYSTEM/cache/$a" ] || { echo "E: Unable to locate package $a" >&2; exit 100; }
            echo "Unpacking $a ..."
            echo "$a" >>"$SYSTEM/installed" ;;
        esac
    done ;;
esac
EOF
cat >"$tools/apt-cache" <<'EOF'
#!/bin/bash
[ "$1" = show ] && [ -e "$SYSTEM/cache/$2" ] || { echo "N: Unable to locate package $2" >&2; exit 100; }
cat "$SYSTEM/cache/$2"
EOF
cat >"$tools/clang" <<'EOF'
#!/bin/bash
[ "$1" = -dumpversion ] && grep -qx clang "$SYSTEM/installed" && cat "$SYSTEM/clang_version"
EOF
cat >"$tools/id" <<'EOF'
#!/bin/bash
cat "$SYSTEM/uid"
EOF
chmod +x "$tools"/dpkg-query "$tools"/apt-get "$tools"/apt-cache "$tools"/clang "$tools"/id

# The packages setup asks for, as its own lists have them: what playing needs, and what the
# suite needs besides; those some systems may lack are marked "?".
list_of() {
    sed -n "/^$1=(/,/^)/p" "$setup" | sed '1d;$d' | sed 's/#.*//' | tr -d '"' |
        tr -s ' ' '\n' | sed '/^$/d'
}
mapfile -t play_entries < <(list_of play)
mapfile -t suite_entries < <(list_of suite)
play=() wanted=() optional=()
for entry in "${play_entries[@]}"; do play+=("${entry%\?}"); done
for entry in "${play_entries[@]}" "${suite_entries[@]}"; do
    wanted+=("${entry%\?}")
    [ "$entry" = "${entry%\?}" ] || optional+=("${entry%\?}")
done
[ ${#play[@]} -gt 3 ] && [ ${#wanted[@]} -gt ${#play[@]} ] || fail "cannot read the package lists of scripts/setup"
for p in "${wanted[@]}"; do
    [[ "$p" =~ ^[a-z0-9][a-z0-9+.-]*$ ]] || fail "scripts/setup's list holds no package name: $p"
    [[ "$p" =~ -[0-9]+(\.[0-9]+)?(-|$) ]] && fail "scripts/setup names a versioned package: $p"
done
for p in libgtest-dev clang chromium emscripten; do
    [[ " ${play[*]} " == *" $p "* ]] && fail "playing needs no $p, yet --play installs it"
done

# system NAME CLANG_MAJOR [PACKAGE=DEPENDS]...: a system knowing every wanted package and the
# given runtimes (each with what it depends on), none installed yet.
system() {
    local runtime name depends
    SYSTEM=$work/$1
    mkdir -p "$SYSTEM/cache"
    : >"$SYSTEM/installed"
    : >"$SYSTEM/calls"
    : >"$SYSTEM/queries"
    echo 0 >"$SYSTEM/uid"
    echo 'ID=ubuntu' >"$SYSTEM/os-release"
    echo 'Status: one' >"$SYSTEM/dpkg-status"
    echo "$2.1.0" >"$SYSTEM/clang_version"
    shift 2
    for p in "${wanted[@]}"; do printf 'Package: %s\n' "$p" >"$SYSTEM/cache/$p"; done
    for runtime in "$@"; do
        name=${runtime%%=*} depends=${runtime#*=}
        printf 'Package: %s\nVersion: 1\n' "$name" >"$SYSTEM/cache/$name"
        [ "$depends" = "$runtime" ] || printf 'Depends: %s (>= 1~)\n' "$depends" >>"$SYSTEM/cache/$name"
    done
    export SYSTEM
}

run_setup() {
    env -i PATH="$tools" SYSTEM="$SYSTEM" HOME="$work" TMPDIR="$work" \
        Q7_OS_RELEASE="$SYSTEM/os-release" Q7_DPKG_STATUS="$SYSTEM/dpkg-status" \
        bash "$setup" "$@" >"$SYSTEM/out" 2>&1
    echo $? >"$SYSTEM/status"
}

# expect NAME STATUS: setup ended so; prints its output on a failure.
expect() {
    [ "$(cat "$SYSTEM/status")" = "$2" ] ||
        fail "$1: setup's status $(cat "$SYSTEM/status"), want $2; it said: $(cat "$SYSTEM/out")"
}
installs() { grep -q -- " install .* $2\( \|$\)" "$SYSTEM/calls" || fail "$1: $2 was not installed"; }
quiet() {
    ! grep -qE 'Get:|Unpacking' "$SYSTEM/out" || fail "$1: apt's progress reached the terminal: $(cat "$SYSTEM/out")"
}

# Fresh systems: each gets every wanted package and the runtime of its own clang.
while read -r name major runtimes want; do
    # shellcheck disable=SC2086
    system "$name" "$major" ${runtimes//,/ }
    run_setup
    expect "$name" 0
    quiet "$name"
    for p in "${wanted[@]}"; do installs "$name" "$p"; done
    if [ "$want" = none ]; then
        ! grep -q 'libclang-rt' "$SYSTEM/calls" || fail "$name: installed a runtime of another clang"
        [ "$(grep -c 'fuzz' "$SYSTEM/out")" = 1 ] || fail "$name: want one line about the fuzz test: $(cat "$SYSTEM/out")"
    else
        installs "$name" "$want"
        ! grep -qi 'fuzz' "$SYSTEM/out" || fail "$name: spoke of the fuzz test: $(cat "$SYSTEM/out")"
    fi
    [ "$(grep -v '^Installing: ' "$SYSTEM/out" | grep -vc 'fuzz')" = 0 ] || fail "$name: said more than what it installs: $(cat "$SYSTEM/out")"
done <<'EOF'
default-runtime 19 libclang-rt-dev=libclang-rt-19-dev,libclang-rt-19-dev libclang-rt-dev
only-versioned 18 libclang-rt-18-dev,libclang-rt-17-dev libclang-rt-18-dev
default-for-another-clang 19 libclang-rt-dev=libclang-rt-16-dev,libclang-rt-16-dev,libclang-rt-19-dev libclang-rt-19-dev
no-runtime 20 libclang-rt-dev=libclang-rt-19-dev,libclang-rt-19-dev none
EOF

# A system that packages none of what the tests can do without: the rest installed, and one
# line naming what is not.
if [ ${#optional[@]} -gt 0 ]; then
    system without-extras 19 libclang-rt-dev=libclang-rt-19-dev libclang-rt-19-dev
    for p in "${optional[@]}"; do rm "$SYSTEM/cache/$p"; done
    run_setup
    expect without-extras 0
    quiet without-extras
    for p in "${wanted[@]}"; do
        if [[ " ${optional[*]} " == *" $p "* ]]; then
            ! grep -q -- " $p\( \|$\)" "$SYSTEM/calls" || fail "without-extras: tried to install $p"
        else
            installs without-extras "$p"
        fi
    done
    [ "$(grep -c "^Not packaged here: ${optional[*]} " "$SYSTEM/out")" = 1 ] ||
        fail "without-extras: want one line naming ${optional[*]}: $(cat "$SYSTEM/out")"
fi

# A system set up already: nothing said, apt never called.
system ready 14 libclang-rt-dev=libclang-rt-14-dev libclang-rt-14-dev
printf '%s\n' "${wanted[@]}" libclang-rt-14-dev >"$SYSTEM/installed"
run_setup
expect ready 0
[ ! -s "$SYSTEM/out" ] || fail "ready: setup said: $(cat "$SYSTEM/out")"
[ ! -s "$SYSTEM/calls" ] || fail "ready: apt was called: $(cat "$SYSTEM/calls")"

# apt failing: its log is shown, and setup fails.
system apt-fails 19 libclang-rt-dev=libclang-rt-19-dev
echo "${wanted[0]}" >"$SYSTEM/apt_fails"
run_setup
expect apt-fails 1
grep -q "E: Unable to locate package ${wanted[0]}" "$SYSTEM/out" || fail "apt-fails: apt's log was not shown: $(cat "$SYSTEM/out")"

# Neither root nor sudo: the missing packages named, nothing tried.
system no-sudo 19 libclang-rt-dev=libclang-rt-19-dev
echo 1000 >"$SYSTEM/uid"
run_setup
expect no-sudo 1
grep -q "sudo" "$SYSTEM/out" && grep -q -- "${wanted[0]}" "$SYSTEM/out" || fail "no-sudo: $(cat "$SYSTEM/out")"
[ ! -s "$SYSTEM/calls" ] || fail "no-sudo: apt was called: $(cat "$SYSTEM/calls")"

# On Debian every package the tests use is packaged: none is passed over, and one that apt
# cannot find fails the set-up instead of skipping tests.
if [ ${#optional[@]} -gt 0 ]; then
    system debian-without-extras 19 libclang-rt-dev=libclang-rt-19-dev libclang-rt-19-dev
    echo 'ID=debian' >"$SYSTEM/os-release"
    for p in "${optional[@]}"; do rm "$SYSTEM/cache/$p"; done
    run_setup
    expect debian-without-extras 1
    ! grep -q "^Not packaged here" "$SYSTEM/out" || fail "debian-without-extras: passed over: $(cat "$SYSTEM/out")"
    grep -q "E: Unable to locate package ${optional[0]}" "$SYSTEM/out" ||
        fail "debian-without-extras: ${optional[0]} was not asked for: $(cat "$SYSTEM/out")"
fi

# Playing: what playing needs and nothing else, not the fuzzer's runtime either.
system play 19 libclang-rt-dev=libclang-rt-19-dev libclang-rt-19-dev
echo clang >"$SYSTEM/installed"
run_setup --play
expect play 0
quiet play
for p in "${play[@]}"; do installs play "$p"; done
asked=$(grep ' install ' "$SYSTEM/calls" | tr ' ' '\n' | grep -vE '^(-.*|install|DPkg::.*|Dpkg::.*|)$' | sort)
[ "$asked" = "$(printf '%s\n' "${play[@]}" | sort)" ] || fail "play: installed more than playing needs: $asked"

# A stamp: the first run installs and writes it; the next asks nothing at all, until dpkg's
# state changes.
system stamped 19 libclang-rt-dev=libclang-rt-19-dev libclang-rt-19-dev
run_setup --stamp "$SYSTEM/stamp/setup.stamp"
expect stamped 0
[ -s "$SYSTEM/stamp/setup.stamp" ] || fail "stamped: no stamp written"
: >"$SYSTEM/calls"
: >"$SYSTEM/queries"
run_setup --stamp "$SYSTEM/stamp/setup.stamp"
expect stamped 0
[ ! -s "$SYSTEM/out" ] && [ ! -s "$SYSTEM/queries" ] && [ ! -s "$SYSTEM/calls" ] ||
    fail "stamped: the second run asked again: $(cat "$SYSTEM/queries" "$SYSTEM/calls" "$SYSTEM/out")"
run_setup --play --stamp "$SYSTEM/stamp/setup.stamp"
[ -s "$SYSTEM/queries" ] || fail "stamped: the suite's stamp spared the set-up for playing"
echo 'Status: two, and longer' >"$SYSTEM/dpkg-status"
: >"$SYSTEM/queries"
run_setup --stamp "$SYSTEM/stamp/setup.stamp"
expect stamped 0
[ -s "$SYSTEM/queries" ] || fail "stamped: a change of dpkg's state did not make setup look again"

echo "PASS"
