#!/usr/bin/env bash
# Sets one string value in a settings store file (MOR_REGISTRY_FILE's layout: "#MORREG 1", then
# one line a value: key TAB section TAB value name TAB str|int TAB data):
#   scripts/store-set.sh FILE KEY SECTION VALUE DATA
# The line of that value (names compared without regard to ASCII case, as the store compares
# them) is replaced; every other line stays byte for byte, whatever the locale and whatever
# bytes it holds. The names and data are written as the store escapes them (a backslash
# doubled); a tab or a line break in them is refused. The store and its replacement are their
# owner's alone (0600), as the console keeps them.
set -euo pipefail
if [ $# -ne 5 ]; then
    echo "usage: $0 FILE KEY SECTION VALUE DATA" >&2
    exit 2
fi
file=$1
shift
for field in "$@"; do
    case $field in
    *$'\t'* | *$'\n'* | *$'\r'*)
        echo "store-set: a tab or a line break cannot be stored: $field" >&2
        exit 2
        ;;
    esac
done
umask 077
escaped=()
for field in "$@"; do
    escaped+=("${field//\\/\\\\}")
done
[ -s "$file" ] || printf '#MORREG 1\n' >"$file"
rm -f "$file.new"
# Byte by byte (LC_ALL=C): a line that is not text in the user's locale is still a line. The
# names come through the environment, where awk leaves backslashes alone.
STORE_KEY=${escaped[0]} STORE_SECTION=${escaped[1]} STORE_VALUE=${escaped[2]} \
    LC_ALL=C awk -F '\t' '
    BEGIN {
        key = tolower(ENVIRON["STORE_KEY"])
        section = tolower(ENVIRON["STORE_SECTION"])
        value = tolower(ENVIRON["STORE_VALUE"])
    }
    !(NF >= 4 && tolower($1) == key && tolower($2) == section && tolower($3) == value)
    ' "$file" >"$file.new"
printf '%s\t%s\t%s\tstr\t%s\n' "${escaped[@]}" >>"$file.new"
mv "$file.new" "$file"
