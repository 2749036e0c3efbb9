#!/usr/bin/env bash
# The mirror scripts/try-debian makes its Debian from is the one this machine's apt sources
# name, read at run time: one-line and deb822 sources, in the files apt reads and no others,
# the security archive, commented and disabled entries passed over; none at all is an error.
#
#   tests/scripts/try_debian_mirror.sh BUILD_DIR
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

# case NAME WANT: the apt folder $work/NAME (filled from the here-documents below) gives WANT
# ("none": no mirror, and a non-zero status).
check() {
    local name=$1 want=$2 got status
    got=$(env -u Q7_DEBIAN_MIRROR Q7_APT_DIR="$work/$name" "$source_dir/scripts/try-debian" --mirror 2>/dev/null)
    status=$?
    if [ "$want" = none ]; then
        [ "$status" != 0 ] && [ -z "$got" ] || fail "$name: want no mirror, got '$got' (status $status)"
    else
        [ "$status" = 0 ] && [ "$got" = "$want" ] || fail "$name: want $want, got '$got' (status $status)"
    fi
}
# file NAME PATH: the here-document on standard input becomes NAME's apt folder's PATH.
file() {
    mkdir -p "$(dirname "$work/$1/$2")"
    cat >"$work/$1/$2"
}

file deb822 sources.list.d/debian.sources <<'EOF'
Types: deb
# http://snapshot.example.org/archive/debian/20250520T000000Z
URIs: http://deb.example.org/debian-security
Suites: bookworm-security
Components: main

Types: deb deb-src
URIs: http://ftp.example.org/debian/
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
check deb822 http://ftp.example.org/debian

file one-line sources.list <<'EOF'
# deb http://commented.example.org/debian bookworm main
deb http://security.example.org/debian-security bookworm-security main
deb-src http://sources.example.org/debian bookworm main
deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] https://mirror.example.org/debian/ trixie main contrib
EOF
check one-line https://mirror.example.org/debian

# Files apt does not read (disabled by their names) and entries switched off are not sources.
file disabled sources.list.d/other.list.disabled <<'EOF'
deb http://not-read.example.org/debian bookworm main
EOF
file disabled sources.list.d/off.sources <<'EOF'
Types: deb
URIs: http://switched-off.example.org/debian
Suites: bookworm
Enabled: no

Types: deb
URIs: http://last.example.org/debian
Suites: trixie
EOF
check disabled http://last.example.org/debian

# No Debian archive at all: another distribution's, another vendor's, a flat repository.
file foreign sources.list <<'EOF'
deb http://archive.example.org/ubuntu noble main
deb https://vendor.example.org/apt stable main
deb http://flat.example.org/debian ./
EOF
check foreign none
mkdir -p "$work/empty"
check empty none

echo "PASS"
