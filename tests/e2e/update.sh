# The Fendral Update Utility on a terminal: the main dialog, the drives
# picked with the keyboard, OK saving them in fendral.ini, and a second
# start that brings the first one forward and ends.
source "$(dirname "$0")/lib.sh"
make_pc
start_program 100 34 "$1"

wait_for "Fendral Update Utility"
wait_for "From"
wait_for "Help"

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

# The saved choice comes back; a second start shows the first one's main
# window and ends at once.
start_program 100 34 "$1"
wait_for "Fendral Update Utility"
wait_for_match "A:    v.*C:    v"
start_window "$1"
E2E_TARGET=e2e:1 wait_for "EXIT=0"
wait_for_match "Fendral Update {2,}\+"
