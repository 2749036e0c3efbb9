# running PID: true while the process runs. kill -0 alone also answers for a process that has
# ended and not been reaped yet (a zombie, left so under a PID 1 that does not reap), so the
# state in /proc/PID/stat is read too: Z or X is an ended process.
running() {
    local stat
    kill -0 "$1" 2>/dev/null || return 1
    [ -r "/proc/$1/stat" ] || return 0
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    # After the command's name, in parentheses, which may itself hold spaces and parentheses.
    stat=${stat##*) }
    case ${stat%% *} in
    Z | X) return 1 ;;
    esac
    return 0
}
