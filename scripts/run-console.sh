#!/usr/bin/env bash
# Runs the standalone console with DirectShow-style capture (Mor3a_DX) on the sample site:
# installs the Debian packages, builds an optimised build in build-run/ (the console, the video
# reader control's library and the tools: sample-site, interface-unit, recorder-unit,
# sample-recording, mobile-unit, control-host, archive-dump, trevicon-probe, the log sorter
# sortavo and cardprobe), writes the sample site under the drive root where the console finds no
# site (a site copied in capitals, or named by an earlier build, is found as the console finds it),
# starts the simulated interface unit on a pseudo-terminal with the console's COM1 pointing at
# it, starts a simulated recorder for the sample's recorder ("Main Vorn", 127.0.0.1 port 1024)
# serving a 16-camera sample recording live with its disk map and blocks, and starts the console
# in the site's working folder.
# Arguments go to the console (--exit-after-start: start, then close at once). When the console
# ends, the simulated units end too.
# It prints how to raise alarms at the simulated unit: its commands go to the named pipe
# <build>/interface-unit-input (see "interface-unit --help"); the recorder's go to
# <build>/recorder-unit-input ("recorder-unit --help"). Each command it prints (the lines
# that start with two blanks, scripts/run-console-lines.sh) works pasted whole into a shell.
#
# Without a display (neither DISPLAY nor WAYLAND_DISPLAY set) the console runs on Qt's
# offscreen platform: it works as usual but shows nothing. MOR_XVFB=1 gives it a virtual X
# server of its own instead (Xvfb, 800x600), ended after the console, which lets in only the
# programs given its cookie (the script prints how).
#
# Environment: MOR_SKIP_INSTALL=1 skips the packages; MOR_DRIVE_ROOT moves the drive root
# (default ~/.local/share/morvest/drives); MOR_RUN_BUILD_DIR the build (default build-run);
# MOR_JOBS the build jobs (default: all cores); MOR_PREBUILT=DIR takes the programs from the
# build in DIR, made before, and builds nothing (the run's files still go to MOR_RUN_BUILD_DIR);
# MOR_DOWNLOAD=1 allows the switcher, title and receiver downloads ("download" of "Settings"),
# MOR_DOWNLOAD=0 forbids them again; MOR_FULL_LOG=1 switches the long log file on ("fullogfile"
# of "datafile"), MOR_FULL_LOG=0 off. The console's settings are kept in
# <build>/console-registry.txt; the sample logins are listed by "sample-site --help".
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${MOR_SKIP_INSTALL:-0}" = 1 ] || scripts/install-deps.sh
if [ "${MOR_XVFB:-0}" = 1 ]; then
    for tool in Xvfb xauth mcookie; do
        if ! command -v "$tool" >/dev/null; then
            echo "run-console: MOR_XVFB=1 needs $tool (scripts/install-deps.sh installs it)" >&2
            exit 1
        fi
    done
fi
# The commands this script prints, each of which works pasted whole into a shell.
. scripts/run-console-lines.sh
build=${MOR_RUN_BUILD_DIR:-build-run}
if [ -n "${MOR_PREBUILT:-}" ]; then
    mkdir -p "$build"
    programs=$(cd "$MOR_PREBUILT" && pwd)
else
    cmake --preset run -B "$build" >/dev/null
    cmake --build "$build" -j "${MOR_JOBS:-$(nproc)}" --target Mor3a_DX trevicon sample-site \
        interface-unit recorder-unit sample-recording mobile-unit control-host sortavo cardprobe \
        archive-dump trevicon-probe
    programs=$(cd "$build" && pwd)
fi
build=$(cd "$build" && pwd)
# One run at a time from one build folder: a second would take the first's pipes and pseudo-
# terminal link over before its console refused the site. The lock goes with the last process
# that holds it (this script, the console and the units inherit it).
exec 9>>"$build/run-console.lock"
if ! flock -n 9; then
    echo "run-console: $build is in use by another run-console.sh (process" \
        "$(head -n 1 "$build/run-console.lock" 2>/dev/null)); end that one first" >&2
    exit 1
fi
truncate -s 0 "$build/run-console.lock"
echo $$ >&9

# The drive root, as the console finds it. The site is found as the console finds it (its names
# in any case, or an earlier build's): sample-site writes one only where there is none, and
# names the working folder either way.
drives=${MOR_DRIVE_ROOT:-${XDG_DATA_HOME:-$HOME/.local/share}/morvest/drives}
export MOR_DRIVE_ROOT=$drives
site=$("$programs/tools/sample-site/sample-site" --root "$drives" --if-absent)
printf '%s\n' "$site" | grep -v '^working folder ' || true
work=$(printf '%s\n' "$site" | sed -n 's/^working folder //p' | tail -n 1)
[ -n "$work" ] || { echo "run-console: sample-site named no working folder" >&2; exit 1; }

# The console's settings: a store of its own, whose COM1 leads to the simulated unit.
export MOR_REGISTRY_FILE="$build/console-registry.txt"
link="$build/interface-unit-port"
set_setting() { # key section value data: one string value, replacing the old one
    scripts/store-set.sh "$MOR_REGISTRY_FILE" "$@"
}
set_setting 'Morvest - 32-bit Korvane\Mor3' SerialPorts COM1 "$link"
# The video reader control of the recorder windows, registered as its installer would: the
# library that serves its class, and its ProgID.
vidmora='{6C2ADAE4-205D-4C79-A9EC-7A0B02F042A7}'
set_setting Classes "CLSID\\$vidmora" InprocServer32 Trevicon.dll
set_setting Classes "CLSID\\$vidmora" ProgID Trevicon.Vidmora
set_setting Classes Trevicon.Vidmora CLSID "$vidmora"
# The long log: the log file (logfile.txt in the site's folder) takes its lines only while
# "fullogfile" is "Yes".
if [ -n "${MOR_FULL_LOG:-}" ]; then
    set_setting 'Morvest - 32-bit Korvane\Mor3' datafile fullogfile \
        "$([ "$MOR_FULL_LOG" = 1 ] && echo Yes || echo No)"
fi
# Downloads to the switcher, the titles and the receivers are off unless "download" allows them.
if [ -n "${MOR_DOWNLOAD:-}" ]; then
    set_setting 'Morvest - 32-bit Korvane\Mor3' Settings download "$MOR_DOWNLOAD"
fi

# The simulated interface unit reads its commands from a named pipe in the build folder, which
# this script keeps open until the console has ended: anyone may write commands to it meanwhile.
unit_input="$build/interface-unit-input"
rm -f "$unit_input"
mkfifo "$unit_input"
rm -f "$link"
"$programs/tools/interface-unit/interface-unit" --pty --link "$link" \
    --record "$build/interface-unit-record.txt" <"$unit_input" >"$build/interface-unit.log" 2>&1 &
unit=$!
exec 3>"$unit_input"
recorder=
xvfb=
authority=
# A command to a unit that may have ended already (the recorder after "echo quit" to its
# pipe): a unit that has ended reads no more, which is no news.
tell() { # fd command
    kill -0 "$3" 2>/dev/null || return 0
    { echo "$2" >&"$1"; } 2>/dev/null || true
}
finish() {
    trap '' PIPE
    tell 3 close "$unit"
    exec 3>&-
    wait "$unit" 2>/dev/null || true
    rm -f "$unit_input"
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    fi
    [ -z "$authority" ] || rm -f "$authority"
    if [ -n "$recorder" ]; then
        tell 4 quit "$recorder"
        exec 4>&-
        wait "$recorder" 2>/dev/null || true
        rm -f "$recorder_input"
        echo "run-console: the simulated recorder has ended"
    fi
}
trap finish EXIT
for _ in $(seq 50); do
    [ -e "$link" ] && break
    sleep 0.1
done
[ -e "$link" ] || { echo "run-console: the interface unit did not start" >&2; exit 1; }
echo "run-console: interface unit on $(readlink "$link") (commands it receives: $build/interface-unit-record.txt)"
# Each block in one write, so that whoever reads the output as it comes sees it whole.
printf '%s\n' "$(print_unit_commands "$unit_input" "$programs/tools/interface-unit/interface-unit")"

# The sample's recorder, "Main Vorn" at 127.0.0.1 port 1024: the simulated recorder serves a
# 16-camera sample recording live, and its disk map and blocks for the disk view and export. Its
# commands ("announce", "close", "quit") go to a named pipe, as the interface unit's do.
recording="$build/sample-recording"
recorder_address=127.0.0.1:1024
if [ ! -e "$recording/sample.raw" ]; then
    "$programs/tools/sample-recording/sample-recording" --folder "$recording" --cameras 16 \
        >/dev/null
fi
recorder_input="$build/recorder-unit-input"
recorder_log="$build/recorder-unit.log"
rm -f "$recorder_input"
mkfifo "$recorder_input"
"$programs/tools/recorder-unit/recorder-unit" --listen "$recorder_address" \
    --live "$recording/sample.raw" --recording "$recording/sample.raw" --disk-map \
    --connect-reply "01 00 00 41" <"$recorder_input" >"$recorder_log" 2>&1 &
recorder=$!
exec 4>"$recorder_input"
for _ in $(seq 100); do
    grep -q '^listening' "$recorder_log" 2>/dev/null && break
    kill -0 "$recorder" 2>/dev/null || break
    sleep 0.1
done
if grep -q '^listening' "$recorder_log" 2>/dev/null; then
    printf '%s\n' "$(print_recorder_commands "$recorder_address" "$recording/sample.raw" \
        "$recorder_log" "$recorder_input")"
else
    echo "run-console: the simulated recorder did not start ($(tail -n 1 "$recorder_log" 2>/dev/null));" \
        "the console runs without it" >&2
    exec 4>&-
    wait "$recorder" 2>/dev/null || true
    rm -f "$recorder_input"
    recorder=
fi

if [ "${MOR_XVFB:-0}" = 1 ]; then
    # As xvfb-run does: the server lets in only the clients that hold its cookie, a fresh one
    # in a file only this user reads. The entry names no display ("wild"), so it holds for the
    # number the server picks; only the console gets it.
    authority="$build/xvfb-authority"
    rm -f "$authority"
    (umask 077 && : >"$authority")
    echo "ffff 0000  0000  0012 $(printf MIT-MAGIC-COOKIE-1 | od -An -tx1 | tr -d ' \n') 0010 $(mcookie)" |
        xauth -q -f "$authority" nmerge -
    # In a session of its own: the terminal's Ctrl-C, which goes to the script's process group,
    # ends the console alone, and the server outlives it until the script ends it.
    display_file="$build/xvfb-display"
    rm -f "$display_file"
    setsid Xvfb -displayfd 5 -auth "$authority" -screen 0 800x600x24 -nolisten tcp \
        5>"$display_file" >"$build/xvfb.log" 2>&1 &
    xvfb=$!
    for _ in $(seq 300); do
        grep -q '^[0-9]' "$display_file" 2>/dev/null && break
        kill -0 "$xvfb" 2>/dev/null || break
        sleep 0.1
    done
    if ! grep -q '^[0-9]' "$display_file" 2>/dev/null; then
        echo "run-console: Xvfb did not start ($(tail -n 1 "$build/xvfb.log" 2>/dev/null))" >&2
        exit 1
    fi
    DISPLAY=":$(head -n 1 "$display_file")"
    XAUTHORITY=$authority
    export DISPLAY XAUTHORITY QT_QPA_PLATFORM=xcb
    unset WAYLAND_DISPLAY
    printf '%s\n' "$(print_display_command "$DISPLAY" "$authority")"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    export QT_QPA_PLATFORM=offscreen
    echo "run-console: no display found; the console runs on Qt's offscreen platform and shows nothing"
fi
echo "run-console: starting Mor3a_DX on the sample site in $work"
cd "$work"
status=0
"$programs/console/builds/Mor3a_DX" "$@" || status=$?
echo "run-console: the console ended ($status); its log file is $(shell_word "$work/logfile.txt")"
exit "$status"
