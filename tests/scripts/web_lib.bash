# Helpers for the runs of the web build, sourced by tests/scripts/web_*.sh.
#
# Each script gets the native build folder as $1. The web build lives inside it, in web/, and
# is made once: the scripts run in parallel and take turns on a lock, so the first builds and
# the others find it done. Without Emscripten or Node (or a tool a script asks for) a script
# says SKIP and passes.

set -u
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
source_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
web=$build/web
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

need() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "SKIP: $tool is not installed"
            exit 0
        fi
    done
}
need emcmake emcc node

work=$(mktemp -d)
cleanup_hooks=()
cleanup() {
    local hook
    for hook in "${cleanup_hooks[@]}"; do eval "$hook"; done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

# The web build, made or brought up to date under the lock, and the page served from $page: a
# copy of it taken under the same lock. The build's own page is rewritten by the next script
# that finds the sources changed (a rebuild while the suite runs), and Emscripten writes q7.js
# and q7.wasm in place: a browser loading them then gets half a module, or the script of one
# build with the module of another, and the page aborts. The copy stays as it was built; so
# does $sim_js, Node's q7-sim.
page=$work/page
sim_js=$work/q7-sim.js
web_build() {
    mkdir -p "$web"
    (
        flock 9
        if [ ! -f "$web/CMakeCache.txt" ]; then
            emcmake cmake -S "$source_root/web" -B "$web" -DQ7_WERROR=ON >"$work/configure.log" 2>&1 ||
                { cat "$work/configure.log"; exit 1; }
        fi
        cmake --build "$web" -j"$(nproc)" >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
        cp -R "$web/page" "$page"
        cp "$web/q7-sim.js" "$sim_js"
    ) 9>"$build/web.lock" || fail "the web build failed"
}
