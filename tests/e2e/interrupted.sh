# A 200 MB member interrupted on a real terminal: by Ctrl+C, SIGTERM and
# SIGQUIT (ending with 130, 143 and 131), and by the terminal closing under
# the program (the tmux server killed: SIGHUP).  Each time the old version
# is whole and no new file is left beside it.  After a kill -9 the old
# version is whole too; the next run removes the new file that was left,
# and updates the file without a conflict.  Then a file the program wrote
# is written again by a run that kill -9 ends in the big member after it:
# the run after that takes a newer version without a conflict.
source "$(dirname "$0")/lib.sh"
program=$1
make_pc
pc=$E2E_PC
: >"$pc/disks/one/~TARVEL~.001"
head -c 200M /dev/urandom >"$pc/disks/one/BIG.DAT"
touch -d '2002-01-02 12:00' "$pc/disks/one/BIG.DAT"
echo "the old version, which must survive" >"$pc/c/BIG.DAT"
touch -d '2002-01-01 12:00' "$pc/c/BIG.DAT"
old_sum=$(sha256sum <"$pc/c/BIG.DAT")

# The run from the main dialog: A: to C:, Start, disk one (in the slot) OK'd.
start_run() {
  start_program 100 34 "$program"
  wait_for "Fendral Update Utility"
  keys BTab BTab Down
  wait_for "A:    v"
  keys Tab Down Down
  wait_for_match "A:    v.*C:    v"
  click "$(column_of "Start")" "$(row_of "Start")"
  wait_for "Please insert disk #1"
  keys Enter
}

# The process of the program in the session's first pane.
program_pid() {
  local shell
  shell=$("${E2E_TMUX[@]}" display-message -p -t e2e:0 '#{pane_pid}')
  pgrep -P "$shell" | head -n 1
}

# Kills the tmux server and waits until it has gone, so that the next
# session starts a server of its own instead of meeting the dying one.
kill_server() {
  local server i
  server=$("${E2E_TMUX[@]}" display-message -p -t e2e '#{pid}' 2>/dev/null)
  "${E2E_TMUX[@]}" kill-server 2>/dev/null
  [[ -n $server ]] || return 0
  for ((i = 0; i < 200; i++)); do
    kill -0 "$server" 2>/dev/null || return 0
    sleep 0.05
  done
}

expect_old_version() {
  [[ $(sha256sum <"$pc/c/BIG.DAT") == "$old_sum" ]] || fail "$1: the old version of C:\\BIG.DAT is gone"
  local left
  left=$(find "$pc" -name '.~fendral-*')
  [[ -z $left ]] || fail "$1: a new file was left: $left"
}

# Ctrl+C in the middle of the copy.
start_run
wait_for "Updating"
keys C-c
wait_for "EXIT="
wait_for "TERMINAL=restored"
[[ $(line_with "EXIT=") == EXIT=130 ]] || fail "Ctrl+C ended the run with $(line_with "EXIT=")"
expect_old_version "Ctrl+C"
"${E2E_TMUX[@]}" kill-session -t e2e

# SIGTERM and SIGQUIT in the middle of the copy: the same clean-up.
for case in TERM:143 QUIT:131; do
  start_run
  wait_for "Updating"
  pid=$(program_pid)
  [[ -n $pid ]] || fail "no program in the pane"
  kill -s "${case%:*}" "$pid"
  wait_for "EXIT="
  wait_for "TERMINAL=restored"
  [[ $(line_with "EXIT=") == "EXIT=${case#*:}" ]] || fail "SIG${case%:*} ended the run with $(line_with "EXIT=")"
  expect_old_version "SIG${case%:*}"
  "${E2E_TMUX[@]}" kill-session -t e2e
done

# The terminal closed in the middle of the copy.
start_run
wait_for "Updating"
pid=$(program_pid)
[[ -n $pid ]] || fail "no program in the pane"
kill_server
for ((i = 0; i < 200; i++)); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
kill -0 "$pid" 2>/dev/null && fail "the program outlived its terminal"
expect_old_version "SIGHUP"

# kill -9 in the middle of the copy: nothing can clean up, but the old
# version is whole; the next run removes the new file the dead one left.
start_run
wait_for "Updating"
pid=$(program_pid)
[[ -n $pid ]] || fail "no program in the pane"
kill -9 "$pid"
wait_for "EXIT="
[[ $(sha256sum <"$pc/c/BIG.DAT") == "$old_sum" ]] || fail "kill -9: the old version of C:\\BIG.DAT is gone"
kill_server

# The next run updates the file, with no question about it.
echo "the first version" >"$pc/disks/one/AAA.TXT"
touch -d '2002-01-03 12:00' "$pc/disks/one/AAA.TXT"
start_run
for ((i = 0; i < 1200; i++)); do
  screen | grep -qF "Update Complete" && break
  screen | grep -qF "BOTH OF THESE FILES" && fail "the next run saw a conflict"
  sleep 0.05
done
wait_for "Update Complete"
cmp -s "$pc/c/BIG.DAT" "$pc/disks/one/BIG.DAT" || fail "the next run did not update C:\\BIG.DAT"
[[ -z $(find "$pc" -name '.~fendral-*') ]] || fail "the next run left a new file"
keys Enter
wait_for "Fendral Update Utility"
kill_server

# AAA.TXT again, and a big member in a directory (walked after the files),
# ended by kill -9 as soon as the new AAA.TXT is in place, its ledger entry
# most likely still held.
echo "the second version" >"$pc/disks/one/AAA.TXT"
touch -d '2002-01-04 12:00' "$pc/disks/one/AAA.TXT"
mkdir "$pc/disks/one/SUB"
mv "$pc/disks/one/BIG.DAT" "$pc/disks/one/SUB/BIG.DAT"
start_run
for ((i = 0; i < 2000; i++)); do
  grep -qxF "the second version" "$pc/c/AAA.TXT" && break
  sleep 0.01
done
pid=$(program_pid)
[[ -n $pid ]] || fail "no program in the pane"
kill -9 "$pid"
wait_for "EXIT="
kill_server
grep -qxF "the first version" "$pc/c/AAA.TXT" || grep -qxF "the second version" "$pc/c/AAA.TXT" ||
  fail "kill -9: C:\\AAA.TXT is no version whole"

echo "the third version" >"$pc/disks/one/AAA.TXT"
touch -d '2002-01-05 12:00' "$pc/disks/one/AAA.TXT"
# The set keeps SUB (with a small file) so that the next run visits C:\SUB,
# where the killed run may already have been writing BIG.DAT: a run sweeps
# the new files of dead runs from the directories it visits.
rm "$pc/disks/one/SUB/BIG.DAT"
echo "a small one" >"$pc/disks/one/SUB/SMALL.TXT"
start_run
for ((i = 0; i < 1200; i++)); do
  screen | grep -qF "Update Complete" && break
  screen | grep -qF "BOTH OF THESE FILES" && fail "the run after kill -9 saw a conflict"
  sleep 0.05
done
wait_for "Update Complete"
grep -qxF "the third version" "$pc/c/AAA.TXT" || fail "the run after kill -9 did not update C:\\AAA.TXT"
grep -qxF "a small one" "$pc/c/SUB/SMALL.TXT" || fail "the run after kill -9 did not copy C:\\SUB\\SMALL.TXT"
[[ -z $(find "$pc" -name '.~fendral-*') ]] || fail "the run after kill -9 left a new file"
keys Enter
wait_for "Fendral Update Utility"
kill_server
echo "interrupted: passed"
