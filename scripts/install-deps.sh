#!/usr/bin/env bash
# Installs the Debian packages the suite needs to build, test and run.
set -euo pipefail
packages=(
    cmake ninja-build g++ pkg-config git
    # Links the big sanitized programs several times faster than the default linker.
    lld
    qt6-base-dev libgl-dev
    libsqlite3-dev libjpeg62-turbo-dev libsodium-dev
    # The sqlite3 tool builds the database tests' fixtures and reads their files independently.
    sqlite3
    libgtest-dev libgmock-dev libbenchmark-dev
    clang-format
    # The sanitized builds of the tests and the fuzz entry points under libFuzzer
    # (scripts/fuzz.sh): clang, its sanitizer and fuzzer runtimes, and llvm's symbolizer for
    # the reports.
    clang-19 libclang-rt-19-dev llvm-19
    # The desktop smoke test: an X display with a window manager, driven and looked at from
    # outside the console; xclip puts text on its clipboard for the paste checks.
    python3 xvfb openbox xdotool x11-utils imagemagick xclip
    # Each virtual display lets in only the clients given its cookie (an X authority file).
    xauth
    # The independent reference for the G.711 tables (its peer test skips without it).
    sox zlib1g-dev
    # Printouts made into PDF files are read back with pdfinfo, pdfimages and pdftotext.
    poppler-utils
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: all packages present"
    exit 0
fi
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
