# A terminal smaller than the screen shows the active window whole, and a
# resized one shows what it has room for.
source "$(dirname "$0")/lib.sh"
make_pc
# The main dialog's frame reaches row 14 of the screen: one row too many.
start_program 54 13 "$1"

wait_for "OK   ]"
screen | head -n 1 | grep -qF "Sample Main" || fail "the view did not move down to the dialog's caption"
screen | tail -n 1 | grep -qF "+-----" || fail "the dialog's bottom frame is not shown"

# The progress dialog lies lower on the screen: the view follows it.
keys M-p
wait_for "Working"
wait_for "Cancel"
wait_gone "Sample Main"

# Room for the whole screen: both dialogs are shown.
"${E2E_TMUX[@]}" resize-window -t e2e:0 -x 100 -y 34
wait_for "Sample Main"
wait_for "Working"
