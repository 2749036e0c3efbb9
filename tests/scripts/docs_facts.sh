#!/usr/bin/env bash
# What the documents say of things that change under them: the README's synopsis of q7-sim is
# the one q7-sim prints itself, whatever options it has gained; the packages the README says
# scripts/play installs are those of setup's list, and those it says a system may skip are the
# ones setup marks so; the copyright file this build installs
# names the versions of the fonts it was built from, as this system has them; the links between
# the README and the notes in docs/ lead somewhere.
#
#   tests/scripts/docs_facts.sh BUILD_DIR
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)

fail() {
    echo "FAIL: $*"
    exit 1
}

# The synopsis: the block of code under the README's q7-sim heading, word for word the usage
# line q7-sim prints for an unknown option, however the README wraps it.
readme_synopsis=$(awk '/^## q7-sim/ { section = 1; next }
    section && /^```/ { if (inside) exit; inside = 1; next }
    inside { print }' "$source_dir/README.md" | tr -s ' \n' '  ' | sed 's/^ //; s/ $//')
[ -n "$readme_synopsis" ] || fail "no synopsis in a block of code under the README's q7-sim heading"
usage=$("$build/q7-sim" --no-such-option 2>&1 </dev/null | sed -n 's/^usage: //p' | tr -s ' ')
[ -n "$usage" ] || fail "q7-sim printed no usage line for an unknown option"
[ "$readme_synopsis" = "$usage" ] || fail "the README's q7-sim synopsis is not q7-sim's own:
README:  $readme_synopsis
q7-sim:  $usage"

# What the README says scripts/play installs is setup's list for playing, name for name.
readme_play=$(sed -n 's/.*what playing needs: `\([^`]*\)`.*/\1/p' "$source_dir/README.md" | tr -s ' ' '\n' |
    sed '/^$/d' | LC_ALL=C sort)
setup_play=$(sed -n '/^play=(/,/^)/p' "$source_dir/scripts/setup" | sed '1d;$d' | sed 's/#.*//' |
    tr -d '"?' | tr -s ' ' '\n' | sed '/^$/d' | LC_ALL=C sort)
[ -n "$readme_play" ] || fail "the README names no packages after \"what playing needs: \""
[ "$readme_play" = "$setup_play" ] || fail "the README's packages for playing are not scripts/setup's play list:
$(diff <(echo "$readme_play") <(echo "$setup_play"))"

# The packages the README says a system may skip are those setup marks so ("name?").
readme_optional=$(sed -n '/the ones it may skip:/,/)/p' "$source_dir/README.md" | tr '\n' ' ' |
    sed 's/.*the ones it may skip: \([^;)]*\).*/\1/' | grep -o '`[^`]*`' | tr -d '`' | LC_ALL=C sort)
setup_optional=$(sed -n '/^suite=(/,/^)/p' "$source_dir/scripts/setup" | grep -o '"[^"]*?"' |
    tr -d '"?' | LC_ALL=C sort)
[ -n "$setup_optional" ] || fail "scripts/setup marks no package as one a system may skip"
[ "$readme_optional" = "$setup_optional" ] || fail "the README's packages a system may skip are not setup's:
$(diff <(echo "$readme_optional") <(echo "$setup_optional"))"

# The copyright file as built: every placeholder filled, and where dpkg knows the fonts'
# packages, their versions named (without epoch and Debian revision).
copyright=$build/doc/copyright
[ -s "$copyright" ] || fail "$copyright was not made"
! grep -n '@[A-Z0-9_]*@' "$copyright" || fail "$copyright keeps placeholders"
for package in unifont xfonts-shinonome; do
    version=$(dpkg-query -W -f='${Version}' "$package" 2>/dev/null) || continue
    version=${version#*:}
    version=${version%-*}
    grep -qF "Debian's $package, version $version" "$copyright" ||
        fail "$copyright does not name $package $version: $(grep -F "$package" "$copyright")"
done
# Every link between the documents leads somewhere: the file exists, and a part named after
# '#' is one of its headings (as the forge makes a heading's anchor).
broken=$(python3 - "$source_dir" <<'PYTHON'
import os, re, sys
root = sys.argv[1]
def anchors(text):
    return {re.sub(r"[^\w\- ]", "", h.strip().lower()).replace(" ", "-")
            for h in re.findall(r"^#+ (.*)$", text, re.M)}
files = ["README.md"] + ["docs/" + f for f in sorted(os.listdir(os.path.join(root, "docs")))
                         if f.endswith(".md")]
for name in files:
    text = open(os.path.join(root, name), encoding="utf-8").read()
    for link in re.findall(r"\]\(([^)\s]+)\)", text):
        if re.match(r"^[a-z]+:", link):
            continue
        path, _, anchor = link.partition("#")
        target = os.path.normpath(os.path.join(root, os.path.dirname(name), path)) if path \
            else os.path.join(root, name)
        if not os.path.exists(target):
            print(f"{name}: {link}: no such file")
        elif anchor and target.endswith(".md") and \
                anchor not in anchors(open(target, encoding="utf-8").read()):
            print(f"{name}: {link}: no such heading")
PYTHON
)
[ -z "$broken" ] || fail "links that lead nowhere:
$broken"
echo "PASS"
