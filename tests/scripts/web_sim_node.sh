#!/usr/bin/env bash
# q7-sim built for the web and run under Node writes, for the same script, the very screens,
# colours, trace, sound and proof files the native q7-sim writes.
source "$(dirname "$0")/web_lib.bash" "$@"
[ -x "$build/q7-sim" ] || { echo "SKIP: $build/q7-sim is not built"; exit 0; }
web_build

compared=0
for script in "$source_root"/tests/web/sims/*.txt; do
    name=$(basename "$script" .txt)
    read -ra args <<<"$(sed -n 's/^# args:[[:space:]]*//p' "$script")"
    clock=$(sed -n 's/^# clock:[[:space:]]*//p' "$script")
    clock=${clock:-2000-01-01 00:00:00}
    for side in native node; do
        mkdir -p "$work/$name/$side"
        (
            cd "$work/$name/$side" || exit 99
            if [ "$side" = native ]; then
                "$build/q7-sim" --clock "$clock" --trace --colours --wav sound.wav --script "$script" -- "${args[@]}" >out.txt 2>err.txt
            else
                node "$sim_js" --clock "$clock" --trace --colours --wav sound.wav --script "$script" -- "${args[@]}" >out.txt 2>err.txt
            fi
            echo $? >status.txt
        )
    done
    diff -r "$work/$name/native" "$work/$name/node" >"$work/diff.txt" ||
        fail "$name: node differs from native:"$'\n'"$(head -40 "$work/diff.txt")"
    [ -s "$work/$name/native/out.txt" ] || fail "$name: no output"
    # A script that says it reaches a goal has its proof file compared too.
    if grep -q "proof file" "$script"; then
        ls "$work/$name/native/"*clear*.txt >/dev/null 2>&1 || fail "$name: no proof file written"
    fi
    compared=$((compared + 1))
done
[ "$compared" -gt 0 ] || fail "no scripts in tests/web/sims"

# Bad input is told the same way, with the same status.
for bad in "--clock 2000-02-31\ 00:00:00" "--script /nonexistent/keys.txt" "--frobnicate"; do
    eval "set -- $bad"
    "$build/q7-sim" "$@" </dev/null >"$work/native.out" 2>"$work/native.err"; native=$?
    node "$sim_js" "$@" </dev/null >"$work/node.out" 2>"$work/node.err"; node_status=$?
    [ "$native" = "$node_status" ] || fail "$bad: status $node_status under node, $native native"
    cmp -s "$work/native.err" "$work/node.err" || fail "$bad: messages differ: $(cat "$work/node.err")"
done
echo "PASS"
