# The Fendral Update Utility on a terminal: the main dialog, the drives
# picked with the keyboard, OK saving them in fendral.ini, and a second
# start that brings the first one forward and ends.
source "$(dirname "$0")/lib.sh"
make_pc
start_program 100 34 "$1"

wait_for "Fendral Update Utility"
wait_for "From"
wait_for "Help"
# The status line, on the row below the screen.
wait_for_match "^ F1 Help  F10 Menu  F12 Drives  Enter Start"
[[ $(row_of " F1 Help  F10 Menu") == 33 ]] || fail "the status line is not on the bottom row"

# F10 and Enter open the menu bar's Help popup; Enter chooses About.
keys F10 Enter
wait_for "About Fendral Update..."
keys Enter
wait_for "Version 2.00"
keys Escape
wait_gone "Version 2.00"

# Shift+Tab twice from Start: the From list; Down picks its first drive.
keys BTab BTab Down
wait_for "A:    v"
# Tab: the To list; Down twice: A:, then C:.
keys Tab Down Down
wait_for_match "A:    v.*C:    v"
click "$(column_of "OK ")" "$(row_of "OK ")"
wait_for "EXIT=0"
wait_for "TERMINAL=restored"
ini=$(find "$E2E_PC/c/FENDRAL" -maxdepth 1 -iname fendral.ini)
[[ -n "$ini" ]] || fail "no fendral.ini"
grep -qi '^\[update.settings\]' "$ini" || fail "fendral.ini has no [update.settings]: $(cat "$ini")"
grep -qi '^From=A:' "$ini" || fail "fendral.ini has no From=A:: $(cat "$ini")"
grep -qi '^To=C:' "$ini" || fail "fendral.ini has no To=C:: $(cat "$ini")"
"${E2E_TMUX[@]}" kill-session -t e2e

# The saved choice comes back; a second start brings the first one to the
# front, says so in its own terminal and ends with 0, while the first one's
# main dialog stays whole, no empty window over it.
start_program 100 34 "$1"
wait_for "Fendral Update Utility"
wait_for_match "A:    v.*C:    v"
before=$(screen)
first_pid=$(pgrep -P "$("${E2E_TMUX[@]}" display-message -p -t e2e:0 '#{pane_pid}')" | head -n 1)
start_window "$1"
E2E_TARGET=e2e:1 wait_for "EXIT=0"
E2E_TARGET=e2e:1 wait_for "Fendral Update is already running on this PC (pid $first_pid); it was brought to the front."
sleep 0.2
[[ $(screen) == "$before" ]] || fail "the first one's screen changed: $(diff <(echo "$before") <(screen))"

# A second start while the first one does not answer (stopped, as one busy
# ending might be) waits for it; when it ends, the second starts as usual.
kill -STOP "$first_pid"
"${E2E_TMUX[@]}" kill-window -t e2e:1
start_window "$1"
sleep 1.5
kill -TERM "$first_pid"
kill -CONT "$first_pid"
E2E_TARGET=e2e:1 wait_for "Fendral Update Utility"
E2E_TARGET=e2e:1 wait_for_match "A:    v.*C:    v"
