#!/usr/bin/env bash
# scrunpack.exe extract on a real Windows console, interrupted: wine runs it
# in a tmux pane, and Ctrl+C comes while a large entry is being written.
# Neither the cut file nor its temporary part may stay, with or without
# --force (then the old file stays whole); a part that a killed run left
# is removed by the next extract into the folder.
#
# usage: wine_extract_test.sh path/to/scrunpack.exe WINE_COMMAND...
# WINE_COMMAND is how to start a Windows program, e.g. "env WINEPREFIX=... wine".
set -u
binary=$(readlink -f "$1")
shift
wine_command=("$@")
work=$(mktemp -d)
socket=
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT

source "$(dirname "$0")/checks.sh"

# A pack of one entry of 1 GiB of zero bytes, sparse on the disk.
python3 - "$work/velkoscr" <<'PY'
import struct, sys
size = 1024 << 20
directory = bytearray(1536)
directory[48:55] = b"big.jpg"
struct.pack_into("<ii", directory, 88, 1536, size)
with open(sys.argv[1], "wb") as pack:
    pack.write(directory)
    pack.truncate(1536 + size)
PY

# Waits until the part in out/ holds |1| bytes; false after half a minute.
wait_for_part() {
  python3 - "$work/out" "$1" <<'PY'
import os, sys, time
folder, least = sys.argv[1], int(sys.argv[2])
end = time.time() + 30
while time.time() < end:
    try:
        for name in os.listdir(folder):
            if name.endswith(".scrunpack-part") and \
                    os.path.getsize(os.path.join(folder, name)) >= least:
                sys.exit(0)
    except OSError:
        pass
    time.sleep(0.002)
sys.exit(1)
PY
}

# Starts extract in a fresh pane with the given extra arguments; the exit
# status goes to $work/status when it ends.
start_extract() {
  local command
  printf -v command '%q ' "${wine_command[@]}" "$binary" extract -C out "$@"
  rm -f "$work/status"
  # A server of its own each time: one still ending would refuse a session.
  [[ -n $socket ]] && tmux -L "$socket" kill-server 2>/dev/null
  socket="scrunpack-wine-extract-$$-$RANDOM"
  tmux -L "$socket" new-session -d -x 80 -y 12 -c "$work" \
    "$command; echo \$? > $work/status; sleep 60"
}

wait_for_end() {
  for _ in $(seq 1 200); do
    [[ -f $work/status ]] && return 0
    sleep 0.1
  done
  return 1
}

names_in_out() { (cd "$work/out" && ls -A | tr '\n' ' '); }

for force in no yes; do
  for after in 0 400000000; do
    rm -rf "$work/out"
    mkdir "$work/out"
    extra=()
    if [[ $force == yes ]]; then
      echo "the old file" > "$work/out/big.jpg"
      extra=(--force)
    fi
    start_extract "${extra[@]}"
    check "part of $after bytes appears (force $force)" wait_for_part "$after"
    tmux -L "$socket" send-keys C-c
    check "extract ends on Ctrl+C (force $force)" wait_for_end
    if [[ $force == yes ]]; then
      check "only the old file stays" test "$(names_in_out)" = "big.jpg "
      check "the old file is whole" \
        test "$(cat "$work/out/big.jpg")" = "the old file"
    else
      check "nothing stays after $after bytes" test -z "$(names_in_out)"
    fi
  done
done

# A dead run's part goes with the next extract.
rm -rf "$work/out"
mkdir "$work/out"
echo "dead" > "$work/out/.big.jpg.77-0.scrunpack-part"
start_extract
check "the next extract ends" wait_for_end
check "it succeeds" test "$(cat "$work/status")" = 0
check "the dead run's part is gone" test "$(names_in_out)" = "big.jpg "
finish_checks
