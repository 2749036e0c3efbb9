#!/usr/bin/env bash
# The page's scripts keep their names to themselves (tests/web/script_names.js), and the check
# catches a script that shares a name by load order, or uses another before it is loaded.
set -u
build=${1:?usage: $0 BUILD_DIR}
source_root=$(cd "$(dirname "$0")/../.." && pwd)
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
command -v node >/dev/null 2>&1 || { echo "SKIP: node is not installed"; exit 0; }
node -e "require('acorn'); require('acorn-walk')" 2>/dev/null ||
    { echo "SKIP: acorn is not installed (node-acorn)"; exit 0; }
check="$source_root/tests/web/script_names.js"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

node "$check" "$source_root/web" || fail "the page's own scripts"

# Each fault the check is for, made in a copy of the page's scripts.
fixture() {
    rm -rf "$work/web"
    mkdir "$work/web"
    cp "$source_root"/web/index.html "$source_root"/web/q7-*.js "$work/web/"
}
faulty() {
    local what=$1
    if node "$check" "$work/web" >"$work/out.txt" 2>&1; then
        fail "$what: not caught"
    fi
    echo "caught: $what: $(sed -n 2p "$work/out.txt")"
}
fixture
printf "let ended = false;\n" >>"$work/web/q7-keys.js"
faulty "a name shared by load order"
fixture
sed -i 's/q7Keys\.pushText/q7Keyz.pushText/' "$work/web/q7-keypad.js"
faulty "a name no script declares"
fixture
sed -i 's#<script src="q7-screen.js"></script>##; s#<script src="q7-page.js"></script>#&<script src="q7-screen.js"></script>#' \
    "$work/web/index.html"
faulty "a script used while loading before it is loaded"
fixture
printf "// nothing\n" >"$work/web/q7-extra.js"
faulty "a script the page does not load"
echo "ok"
