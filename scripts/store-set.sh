#!/usr/bin/env bash
# Sets one string value in a settings store file (MOR_REGISTRY_FILE's layout: "#MORREG 1", then
# one line a value: key TAB section TAB value name TAB str|int TAB data):
#   scripts/store-set.sh FILE KEY SECTION VALUE DATA
# The line of that value (names compared without regard to ASCII case, as the store compares
# them; of a value written twice, the later line, which the store reads) is replaced where it
# stands, keeping its names; a new value goes after the last value of its section, or at the
# end. Every other line stays byte for byte, whatever the locale and whatever bytes it holds. The names and data are written as the store escapes them (a backslash
# doubled); a tab or a line break in them is refused. The store and its replacement are their
# owner's alone (0600), as the console keeps them.
# FILE may be a link: the file it leads to is replaced and the link stays. The change is made
# under the console's own lock (flock on "<that file>.lock"), so a console saving meanwhile
# neither loses it nor is lost by it; the script waits while one holds the lock.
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
# The file a link leads to, as the console finds it (a link to a file not made yet gives that
# file), and the lock beside it that the console's saves take.
target=$(readlink -m -- "$file")
mkdir -p -- "$(dirname -- "$target")"
exec 9<>"$target.lock"
flock 9
[ -s "$target" ] || printf '#MORREG 1\n' >"$target"
rm -f -- "$target.new"
# Byte by byte (LC_ALL=C): a line that is not text in the user's locale is still a line. The
# names and data come through the environment, where awk leaves backslashes alone. The file is
# read twice: first to find the value's line and its section's last line, then to write.
STORE_KEY=${escaped[0]} STORE_SECTION=${escaped[1]} STORE_VALUE=${escaped[2]} \
    STORE_DATA=${escaped[3]} LC_ALL=C awk -F '\t' '
    BEGIN {
        key = tolower(ENVIRON["STORE_KEY"])
        section = tolower(ENVIRON["STORE_SECTION"])
        value = tolower(ENVIRON["STORE_VALUE"])
    }
    function ofSection() { return NF >= 4 && tolower($1) == key && tolower($2) == section }
    FNR == NR {
        if (ofSection()) {
            sectionEnd = FNR
            if (tolower($3) == value) {
                found = FNR
            }
        }
        next
    }
    FNR == found {
        ending = /\r$/ ? "\r" : ""
        print $1 "\t" $2 "\t" $3 "\tstr\t" ENVIRON["STORE_DATA"] ending
        next
    }
    { print }
    !found && FNR == sectionEnd { print added() }
    function added() {
        return ENVIRON["STORE_KEY"] "\t" ENVIRON["STORE_SECTION"] "\t" ENVIRON["STORE_VALUE"] \
            "\tstr\t" ENVIRON["STORE_DATA"]
    }
    END { if (!found && !sectionEnd) print added() }
    ' "$target" "$target" >"$target.new"
sync -- "$target.new"
mv -- "$target.new" "$target"
