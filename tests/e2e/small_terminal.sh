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
"${E2E_TMUX[@]}" kill-session -t e2e

# The screen follows a resize: a message box centred on a big screen moves
# inside the smaller one, onto its owner.
start_program 150 50 "$1"
wait_for "Sample Main"
keys M-g
wait_for "Go pressed"
(($(row_of "Go pressed") > $(row_of "<   Go   >"))) || fail "the box is not below the dialog's buttons on the big screen"
"${E2E_TMUX[@]}" resize-window -t e2e:0 -x 80 -y 30
wait_for "Sample Main"
for ((i = 0; i < 40; i++)); do
  (($(row_of "Go pressed") < $(row_of "<   Go   >"))) && break
  sleep 0.05
done
(($(row_of "Go pressed") < $(row_of "<   Go   >"))) || fail "the box did not move onto its owner in the smaller screen"
