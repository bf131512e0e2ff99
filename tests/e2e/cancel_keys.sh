#!/usr/bin/env bash
# F1, Alt+Space and the arrows in the main dialog; the keyboard stops a
# running update at once: Esc in the progress dialog
# during a run of 30,000 small files and during one big member brings the
# cancel question (or, between two small files, the end of the run) within
# a second.  Esc in the conflict Warning presses its Cancel (the update is
# cancelled), Esc in the completion dialog its OK.
source "$(dirname "$0")/lib.sh"
program=$1
make_pc
pc=$E2E_PC
disk=$pc/disks/one
: >"$disk/~TARVEL~.001"
# The first member meets a newer file on C:: the Warning comes first.
echo "from the transfer" >"$disk/FIRST.TXT"
touch -d '2002-01-01 12:00' "$disk/FIRST.TXT"
echo "changed on this PC later" >"$pc/c/FIRST.TXT"
touch -d '2002-01-05 12:00' "$pc/c/FIRST.TXT"
for d in $(seq -w 0 29); do
  mkdir "$disk/D$d"
  (cd "$disk/D$d" && seq -f 'F%04g.TXT' 1 1000 | xargs touch -d '2002-01-02 12:00')
done

# Milliseconds since the epoch.
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Waits for one of two texts; prints the one seen, fails after 10 seconds.
wait_either() {
  local i shown
  for ((i = 0; i < 1000; i++)); do
    shown=$(screen)
    if grep -qF -- "$1" <<<"$shown"; then echo "$1"; return 0; fi
    if grep -qF -- "$2" <<<"$shown"; then echo "$2"; return 0; fi
    sleep 0.01
  done
  fail "the screen showed neither \"$1\" nor \"$2\""
}

# The main dialog's drives by keys: A: to C:, then Start (Enter on the
# focused Start), and disk one (in the slot) taken with Enter.
start_run() {
  wait_for "Fendral Update Utility"
  keys BTab BTab Down
  wait_for "A:    v"
  keys Tab Down Down
  wait_for_match "A:    v.*C:    v"
  keys Tab Enter
  wait_for "Please insert disk #1"
  keys Enter
}

# Esc now: the copying stops within a second (the path it shows stops
# changing), and the cancel question or the aborted run's end follows (the
# end after the run's finishing steps, which may take longer).
escape_answered_within_a_second() {
  local t0 last seen shown path previous i stopped
  t0=$(now_ms)
  last=$t0
  previous=$(line_with "Updating")
  keys Escape
  for ((i = 0; i < 1000; i++)); do
    shown=$(screen)
    if grep -qF "If you cancel the update process" <<<"$shown"; then seen=question; break; fi
    if grep -qF "Update Aborted" <<<"$shown"; then seen=end; break; fi
    path=$(grep -F "Updating" <<<"$shown" | head -n 1)
    if [[ $path != "$previous" ]]; then
      last=$(now_ms)
      previous=$path
    fi
    sleep 0.01
  done
  [[ -n $seen ]] || fail "$1: Esc brought neither the question nor the end"
  [[ $seen == question ]] && last=$(now_ms)
  stopped=$((last - t0))
  ((stopped < 1000)) || fail "$1: the copy went on for $stopped ms after Esc"
  echo "$1: Esc answered within $stopped ms ($seen after $(($(now_ms) - t0)) ms)"
  if [[ $seen == question ]]; then
    keys Enter  # Yes, the default: cancel
  fi
  wait_for "Update Aborted"
}

start_program 80 30 "$program"
# Keys of a Windows user on a real terminal: F1 is the Help button (this PC
# has no help file: the box says so), Alt+Space the box's system menu, Esc
# its only button; Right moves the focus and the default mark to OK.
wait_for "Fendral Update Utility"
keys F1
wait_for "Cannot open the help file"
keys M-Space
wait_for "Close  Alt+F4"
keys Escape
wait_gone "Close  Alt+F4"
keys Escape
wait_gone "Cannot open the help file"
keys Right
wait_for_match '\[ +Start +\] +< +OK +>'
keys Left
wait_for_match '< +Start +> +\[ +OK +\]'
start_run
wait_for "Warning"
keys Escape  # the Warning's Cancel: this update is cancelled
wait_for "Update Aborted"
keys Escape  # the completion dialog's OK
wait_gone "Update Aborted"
wait_for "Fendral Update Utility"
grep -q "changed on this PC" "$pc/c/FIRST.TXT" || fail "the Warning's Cancel did not keep C:\\FIRST.TXT"

rm "$disk/FIRST.TXT"
start_run
wait_for_match "F0[0-9]{3}\.TXT"
escape_answered_within_a_second "30,000 small files"
keys Escape
wait_for "Fendral Update Utility"
copied=$(find "$pc/c" -name 'F*.TXT' | wc -l)
((copied < 30000)) || fail "Esc did not stop the run: all $copied files were copied"

# One big member: the question comes in the middle of it.
rm -rf "$disk"/D*
truncate -s 1900M "$disk/BIG.DAT"
touch -d '2002-01-02 12:00' "$disk/BIG.DAT"
start_run
wait_for "BIG.DAT"
escape_answered_within_a_second "a 1.9 GB member"
keys Escape
wait_for "Fendral Update Utility"
[[ ! -e "$pc/c/BIG.DAT" ]] || fail "the cancelled member was left on C:"
echo "cancel_keys e2e: ok"
