#!/bin/sh
# replay_exit_codes.sh: tools/replay's exit codes and lines: REPLAY FIXTURES SCRATCH.
set -u
replay=$1
fixtures=$2
scratch=$3
mkdir -p "$scratch"
failed=0

expect() { # CODE TEXT-IN-STDERR ARGS...
    code=$1
    text=$2
    shift 2
    "$replay" "$@" >"$scratch/out" 2>"$scratch/err"
    got=$?
    if [ "$got" -ne "$code" ]; then
        echo "replay $*: exit $got, expected $code"; cat "$scratch/err"; failed=1
    elif [ -n "$text" ] && ! grep -q "$text" "$scratch/err"; then
        echo "replay $*: stderr lacks '$text':"; cat "$scratch/err"; failed=1
    elif [ "$(wc -l <"$scratch/err")" -gt 1 ]; then
        echo "replay $*: more than one line:"; cat "$scratch/err"; failed=1
    fi
}

expect 2 "usage" 
expect 2 "usage" --frobnicate "$fixtures/exit.journal"
expect 2 "cannot read" "$scratch/no-such.journal"
expect 2 "journal: not a Tovrin journal" "$fixtures/CMakeLists.txt"
head -c 13 "$fixtures/exit.journal" >"$scratch/cut.journal"
expect 2 "journal: cut short at byte 13, in record 1" "$scratch/cut.journal"

# One byte of the start's frame check changed: the replay stops before the first message.
cp "$fixtures/exit.journal" "$scratch/changed.journal"
printf '\377' | dd of="$scratch/changed.journal" bs=1 seek=11 conv=notrunc 2>/dev/null
expect 1 "replay: the frame after the start is 0x" "$scratch/changed.journal"

expect 0 "" "$fixtures/exit.journal"
expect 0 "" --hashes "$fixtures/exit.journal"
# One line a check: the start's and one after each message.
if [ "$(wc -l <"$scratch/out")" -ne 9 ] || ! grep -q "after message 3 (WM_LBUTTONUP at 223, 307)" "$scratch/out"; then
    echo "replay --hashes:"; cat "$scratch/out"; failed=1
fi
expect 0 "" --paced --png "$scratch/exit.png" "$fixtures/exit.journal"
[ -s "$scratch/exit.png" ] || { echo "no picture written"; failed=1; }
exit $failed
