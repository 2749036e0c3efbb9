#!/usr/bin/env bash
# The translation catalogues as a translator and the build meet them: the template holds every
# text the game's sources write now (scripts/make_pot.py makes it again, and it must come out
# the same); each po/*.po passes msgfmt --check (its header, and every msgstr with its msgid's
# directives) and has an entry for every text of the template; English has none left
# untranslated or fuzzy. A catalogue that breaks a directive is refused, as the build would.
#
#   tests/scripts/catalogue_po.sh BUILD_DIR
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
command -v msgfmt >/dev/null || { echo "SKIP: msgfmt is not installed (gettext)"; exit 0; }
scratch=$(mktemp -d "${TMPDIR:-/tmp}/q7-po.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

timeout 60 python3 "$source_dir/scripts/make_pot.py" "$scratch/q7.pot" || fail "make_pot.py failed"
diff -u "$source_dir/po/q7.pot" "$scratch/q7.pot" >"$scratch/pot.diff" ||
    fail "po/q7.pot is not the game's texts as they are now: run scripts/make_pot.py
$(cat "$scratch/pot.diff")"

found=0
for po in "$source_dir"/po/*.po; do
    found=1
    name=$(basename "$po")
    timeout 60 msgfmt --check -o /dev/null "$po" 2>"$scratch/err" ||
        fail "$name does not pass msgfmt --check: $(cat "$scratch/err")"
    timeout 60 msgcmp "$po" "$source_dir/po/q7.pot" 2>"$scratch/err" ||
        fail "$name lacks texts of the template (msgmerge it): $(cat "$scratch/err")"
done
[ "$found" = 1 ] || fail "no catalogue in po/"

left=$(timeout 60 msgattrib --untranslated "$source_dir/po/en.po" 2>&1
    timeout 60 msgattrib --only-fuzzy "$source_dir/po/en.po" 2>&1)
[ -z "$left" ] || fail "po/en.po has texts left untranslated or fuzzy:
$left"

# msgfmt --check, as the build runs it, refuses a translation that drops or changes a directive.
sed 's/^msgstr "How much do you stake? You have %'"'"'.0f yen"$/msgstr "How much do you stake? You have %d yen"/' \
    "$source_dir/po/en.po" >"$scratch/broken.po"
cmp -s "$source_dir/po/en.po" "$scratch/broken.po" && fail "the fixture's entry is not in po/en.po"
timeout 60 msgfmt --check -o /dev/null "$scratch/broken.po" 2>/dev/null &&
    fail "msgfmt --check took a translation whose directive does not match its text's"
echo "catalogues: template current, every catalogue checked and whole"
