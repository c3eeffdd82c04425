#!/bin/bash
# Starts and stops the program through JACK, under load, again and again, and counts the runs that
# crashed (ended by a signal) or hung (not ended 15 s after File > Exit). Each run: start, wait for
# the main window, play for a second (Space), stop, File > Exit (Ctrl+X).
#
# Needs Xvfb, xdotool and jackd (the dummy driver); starts and stops its own JACK server, X server,
# MIDI peer (build/bench/jack_midi_peer, the program's input and output device) and busy loops.
#
# Usage: bench/jack_starts.sh [runs, default 100]
# Environment: BUILD (default build), KELMORA_DISPLAY (default :99), KELMORA_JACK_SERVER_PREFIX
# (default kelmora-bench-), LOAD (busy loops beside it, default 2), REPORT (default
# jack_starts_report: a screenshot and every thread's stack of each run that hung).
set -u

runs=${1:-100}
build=$(realpath "${BUILD:-build}")
display=${KELMORA_DISPLAY:-:99}
server=${KELMORA_JACK_SERVER_PREFIX:-kelmora-bench-}starts-$$
work=$(mktemp -d)
report=$(realpath -m "${REPORT:-jack_starts_report}")
helpers=()

# Last started, first stopped, each gone before the next: a JACK client whose server goes first
# can hang in closing.
stop_helpers() {
    for ((i = ${#helpers[@]} - 1; i >= 0; i--)); do
        kill "${helpers[i]}" 2>/dev/null
        wait "${helpers[i]}" 2>/dev/null
    done
    rm -rf "$work"
}
trap stop_helpers EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

export JACK_DEFAULT_SERVER=$server JACK_NO_START_SERVER=1 KELMORA_MIDI_API=jack DISPLAY=$display
# A runtime folder of its own: the single-instance lock of a program started elsewhere under this
# account would otherwise stop every start here.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

jackd -n "$server" -R -S -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
helpers+=($!)
jack_wait -w -t 10 >/dev/null || { echo "no JACK server"; cat "$work/jackd.log"; exit 1; }
Xvfb "$display" -screen 0 1280x1024x24 >"$work/xvfb.log" 2>&1 &
helpers+=($!)
"$build/bench/jack_midi_peer" >"$work/peer.log" 2>&1 &
helpers+=($!)
for _ in $(seq "${LOAD:-2}"); do
    (while :; do :; done) &
    helpers+=($!)
done
sleep 1

# The peer is the only JACK MIDI device either way: input 0 and output 0, no sync port. Set before
# every run: a first run on a new build writes the settings file only when it exits.
cfg=$build/app/kelmora.cfg
set_devices() {
    [ -f "$cfg" ] || return 0
    python3 - "$cfg" <<'PY'
import struct, sys
path = sys.argv[1]
record = bytearray(open(path, "rb").read())
for offset, device in ((494, 0), (496, 0), (514, -1)):
    struct.pack_into("<h", record, offset, device)
open(path, "wb").write(record)
PY
}

crashes=0
hangs=0
for run in $(seq "$runs"); do
    set_devices
    "$build/app/kelmora" >"$work/run.log" 2>&1 &
    app=$!
    window=$(timeout 20 xdotool search --sync --name "Kelmora 500Z \[" | head -1)
    if [ -n "$window" ]; then
        sleep 0.5
        # A warning left open, if any (on a new build: no MIDI device chosen yet).
        for box in $(xdotool search --name '^Kelmora500z$' 2>/dev/null); do
            xdotool windowfocus "$box" 2>/dev/null
            xdotool key Return
        done
        xdotool windowfocus "$window" 2>/dev/null
        xdotool key space
        sleep 1
        xdotool key space
        sleep 0.2
        xdotool key ctrl+x
    fi
    status=timeout
    for _ in $(seq 150); do
        if ! kill -0 "$app" 2>/dev/null; then
            wait "$app"
            status=$?
            break
        fi
        sleep 0.1
    done
    if [ "$status" = timeout ]; then
        hangs=$((hangs + 1))
        echo "run $run: hung${window:+ after File > Exit}${window:- before its window showed}"
        mkdir -p "$report"
        import -window root "$report/run-$run.png" 2>/dev/null
        gdb -batch -p "$app" -ex "thread apply all bt" >"$report/run-$run.stacks" 2>&1
        kill -KILL "$app" 2>/dev/null
        wait "$app" 2>/dev/null
    elif [ "$status" -gt 128 ]; then
        crashes=$((crashes + 1))
        echo "run $run: ended by signal $((status - 128))"
        tail -5 "$work/run.log"
    fi
done
echo "jack_starts: $runs runs, $crashes crashed, $hangs hung; $(grep -c ' f8' "$work/peer.log") clocks received"
[ "$crashes" -eq 0 ] && [ "$hangs" -eq 0 ]
