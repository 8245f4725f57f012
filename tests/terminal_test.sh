#!/usr/bin/env bash
# The tool on a real terminal: scrpack runs in a tmux pane, capture-pane
# reads the screen back, and send-keys types during the run.
#
# usage: terminal_test.sh path/to/scrpack
set -u
binary=$(readlink -f "$1")
work=$(mktemp -d)
socket=
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT

source "$(dirname "$0")/checks.sh"

# Starts the tool in a fresh pane of 60 (or $pane_columns) x 12 cells and
# waits until it has ended; the pane stays so its screen can be read. Sets
# $seconds.
run_in_pane() {  # run_in_pane KEY_DELAY (empty: no key) [RESIZE_DELAY COLUMNS]
  local key_delay=$1
  rm -f "$work/done" "$work/velkoscr"
  [[ -n $socket ]] && tmux -L "$socket" kill-server 2>/dev/null
  socket="scrpack-test-$$-$RANDOM"
  tmux -L "$socket" -f /dev/null new-session -d -x "${pane_columns:-60}" -y 12 \
    "cd '$work' && stty ${stty_flags:-sane} && clear && start=\$(date +%s%N) && env -u DISPLAY LC_ALL=C.UTF-8 '$binary' ${stdin_from:+<$stdin_from}; \
     echo \"\$? \$(( (\$(date +%s%N) - start) / 1000000 ))\" > done; sleep 60"
  if [[ -n $key_delay ]]; then
    sleep "$key_delay"
    tmux -L "$socket" send-keys x
  fi
  if [[ -n ${2:-} ]]; then
    sleep "$2"
    tmux -L "$socket" resize-window -x "$3"
  fi
  for _ in $(seq 200); do
    [[ -s $work/done ]] && break
    sleep 0.05
  done
  status=none millis=0
  [[ -s $work/done ]] && read -r status millis < "$work/done"
  screen=$(tmux -L "$socket" capture-pane -p)
}

mkdir -p "$work/data"
# Each name holds a BEL, whose 250 ms tone paces the run: 8 prints with a
# bell take 2 s before the final pause begins. One name holds an escape
# sequence that would clear the screen if it reached the terminal raw.
printf 'one\a.jpg\r\ntw\to\a\r\n\033[2J\a\r\nabc\bX\a\r\n' > "$work/data/flist"
printf 'A' > "$work/data/one"$'\a'".jpg"
# The other names exist too, so that no problem line is printed.
for name in $'tw\to\a' $'\033[2J\a' $'abc\bX\a'; do printf x > "$work/data/$name"; done

run_in_pane ""
echo "$screen" | sed 's/^/  | /'
check "exit status 0" test "$status" = 0
check "no key: the whole pause" test "$millis" -ge 3400
row_of() { grep -nF -- "$1" <<< "$screen" | head -1 | cut -d: -f1; }
check "names shown as glyphs" grep -qF 'one.jpg' <<< "$screen"
check "tab stop" grep -qE '^tw      o$' <<< "$screen"
check "escape shown, not obeyed" grep -qF '←[2J' <<< "$screen"
check "backspace overwrites" grep -qE '^abX$' <<< "$screen"
check "final line" grep -qF 'Jpeg files are packed to velkoscr' <<< "$screen"
check "lines in order" test "$(row_of 'Jpeg files')" -gt "$(row_of 'abX')"
check "pack written" test "$(stat -c %s "$work/velkoscr")" = 1540

run_in_pane 0.5
check "key during packing: exit status 0" test "$status" = 0
check "key during packing ends the pause at once" test "$millis" -lt 3000
check "key during packing: pack written" test "$(stat -c %s "$work/velkoscr")" = 1540

# Lists l1 to l11 and then the given names, every file existing so that no
# problem line moves the rows of the copy pass. A name longer than an entry
# holds is said as cut in the directory pass, and the run exits with 1.
list_after_eleven() {
  { for i in $(seq 11); do printf 'l%d\r\n' "$i"; done
    printf '%s\r\n' "$@"; } > "$work/data/flist"
  for name in $(seq -f 'l%g' 11) "$@"; do printf x > "$work/data/$name"; done
}
# Rows 7 to 10 of the pane, the last four above the cursor's row.
bottom_rows() {
  mapfile -t rows <<< "$screen"
  echo "${rows[7]}|${rows[8]}|${rows[9]}|${rows[10]}"
}

# A name that fills the bottom row exactly: no scroll once it is written
# (the pending wrap), then its CR LF scrolls twice, so an empty row follows
# it and the next line stands on the bottom row.
full=$(printf 'w%.0s' $(seq 60))
list_after_eleven "$full" after
run_in_pane ""
check "full bottom row: exit status 1, for the long name cut in its entry" test "$status" = 1
check "full bottom row: the name, one empty row, the next line" \
  test "$(bottom_rows)" = "$full||after|Jpeg files are packed to velkoscr"

# Lines that leave the cursor where the terminal keeps it in every case
# (plain bytes short of the last column) and where it may not (a glyph
# outside ASCII): each next line still starts at column 0 of the bottom row.
short=$(printf 'v%.0s' $(seq 59))
list_after_eleven "$(printf '\xe9 theta')" "$short" next
run_in_pane ""
check "glyph and short rows: exit status 1, for the long name cut in its entry" test "$status" = 1
check "glyph and short rows: each line at column 0 of its row" \
  test "$(bottom_rows)" = "Θ theta|$short|next|Jpeg files are packed to velkoscr"
# The same where the terminal driver turns every CR written into a line feed.
stty_flags="sane ocrnl" run_in_pane ""
check "CR turned into LF: each line at column 0 of its row" \
  test "$(bottom_rows)" = "Θ theta|$short|next|Jpeg files are packed to velkoscr"

# With standard input elsewhere the terminal echoes what is typed, which
# moves its cursor: the next line is still placed at column 0.
printf 'e1\a\r\ne2\a\r\ne3\a\r\n' > "$work/data/flist"
for name in $'e1\a' $'e2\a' $'e3\a'; do printf x > "$work/data/$name"; done
stdin_from=/dev/null run_in_pane 0.6
check "echoed key: exit status 0" test "$status" = 0
check "echoed key: every line whole at column 0" test "$(grep -v '^$' <<< "$screen" |
  grep -cvE '^(e[123]|Jpeg files are packed to velkoscr)$')" = 0
check "echoed key: every line shown" test "$(grep -cE '^e[123]$' <<< "$screen")" = 6

# A wider terminal during the run: later lines use the new width. The bells
# pace the first lines, so the resize comes before the long name.
wide=$(printf 'z%.0s' $(seq 70))
printf 'a\a\r\nb\a\r\nc\a\r\nd\a\r\n%s\r\n' "$wide" > "$work/data/flist"
for name in a b c d; do printf x > "$work/data/$name"$'\a'; done
printf x > "$work/data/$wide"
run_in_pane "" 0.4 80
check "resized: exit status 1, for the long name cut in its entry" test "$status" = 1
check "resized: the long name on one row of the wider terminal" \
  grep -qx "$wide" <<< "$screen"

# In a UTF-8 terminal a name's UTF-8 shows as its characters, each in the
# cells the terminal gives it, and rows still wrap at the terminal's width:
# 81 accented letters take a row of 80 and one more, 41 CJK characters one
# of 40 (80 cells) and one more. A byte that is no UTF-8 keeps its glyph.
pane_columns=80
accents=$(printf '\xc3\xa9%.0s' $(seq 81))
cjk=$(printf '\xe6\x97\xa5%.0s' $(seq 41))
list_after_eleven $'caf\xc3\xa9.jpg' "$accents" "$cjk" $'bad\xfe'
run_in_pane ""
pane_columns=
echo "$screen" | sed 's/^/  | /'
check "UTF-8: exit status 1, for the long name cut in its entry" test "$status" = 1
check "UTF-8: the accented name as characters" grep -qx 'café.jpg' <<< "$screen"
check "UTF-8: 80 accented letters fill a row" \
  grep -qx "$(printf 'é%.0s' $(seq 80))" <<< "$screen"
check "UTF-8: the 81st on the next row" grep -qx 'é' <<< "$screen"
check "UTF-8: 40 wide characters fill a row" \
  grep -qx "$(printf '日%.0s' $(seq 40))" <<< "$screen"
check "UTF-8: the 41st on the next row" grep -qx '日' <<< "$screen"
check "UTF-8: a byte that is no UTF-8 as its glyph" grep -qx 'bad■' <<< "$screen"
check "UTF-8: the rows in order" \
  test "$(bottom_rows)" = "$(printf '日%.0s' $(seq 40))|日|bad■|Jpeg files are packed to velkoscr"

# Standard error is this very terminal: a problem line shows once.
printf 'gone\r\n' > "$work/data/flist"
rm -f "$work/data/gone"
run_in_pane ""
check "problem: exit status 1" test "$status" = 1
check "problem: its line shown once" \
  test "$(grep -c '^gone: not found; packed with size 0$' <<< "$screen")" = 1

# A hang-up or termination request is the console's close notice: it ends
# the pause like a key, and the run still ends normally with status 0.
for signal in HUP TERM; do
  rm -rf "$work/quiet" && mkdir -p "$work/quiet/data"
  : > "$work/quiet/data/flist"
  start=$(now_ms)
  (cd "$work/quiet" && exec env -u DISPLAY "$binary" > out < /dev/null) &
  pid=$!
  sleep 0.5
  kill -s "$signal" "$pid"
  wait "$pid"
  status=$?
  elapsed=$(( $(now_ms) - start ))
  check "SIG$signal: exit status 0" test "$status" = 0
  check "SIG$signal ends the pause early" test "$elapsed" -lt 1200
  check "SIG$signal: the final line was written" \
    grep -q 'Jpeg files are packed to velkoscr' "$work/quiet/out"
  check "SIG$signal: the pack was written" \
    test "$(stat -c %s "$work/quiet/velkoscr")" = 1536
done

# Every signal that ends the run puts the terminal back as it found it. An
# interrupt, a termination request or a hang-up during the packing ends the
# run at once with 128 + the signal, keeps the old pack and leaves no
# temporary file; the others end the process by their default action. The
# names ring the bell, so the packing lasts seconds; the signal comes as
# soon as the first name shows.
rm -rf "$work/signal" && mkdir -p "$work/signal/data"
for i in $(seq 1 20); do printf 'n%02d\a\r\n' "$i"; done > "$work/signal/data/flist"
for signal in INT TERM HUP QUIT ABRT USR1 ALRM; do
  rm -f "$work/signal/"{before,after,status,pid}
  printf 'old pack' > "$work/signal/velkoscr"
  [[ -n $socket ]] && tmux -L "$socket" kill-server 2>/dev/null
  socket="scrpack-signal-$$-$RANDOM"
  tmux -L "$socket" -f /dev/null new-session -d -x 60 -y 12 \
    "cd '$work/signal' && clear && stty -g > before && \
     (echo \$BASHPID > pid; exec env -u DISPLAY LC_ALL=C.UTF-8 '$binary'); \
     echo \$? > status; stty -g > after; sleep 60"
  for _ in $(seq 200); do
    [[ -s $work/signal/pid ]] && tmux -L "$socket" capture-pane -p | grep -q n01 && break
    sleep 0.05
  done
  kill -s "$signal" "$(cat "$work/signal/pid")"
  for _ in $(seq 200); do
    [[ -s $work/signal/after ]] && break
    sleep 0.05
  done
  number=$(kill -l "$signal")
  check "SIG$signal: exit status 128 + $number" \
    test "$(cat "$work/signal/status" 2>/dev/null)" = $((128 + number))
  check "SIG$signal: the terminal as before" \
    cmp -s "$work/signal/before" "$work/signal/after"
  check "SIG$signal: the old pack kept" \
    test "$(cat "$work/signal/velkoscr")" = "old pack"
  if [[ $signal == INT || $signal == TERM || $signal == HUP ]]; then
    check "SIG$signal: no temporary file left" \
      test -z "$(ls "$work/signal" | grep '^velkoscr\.')"
  fi
done

finish_checks
