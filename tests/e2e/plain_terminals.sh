# Terminals whose description lacks keys that the emulator sends anyway
# (TERM=screen has no Alt+Down, vt100 no F5..F12): the keys still work.
source "$(dirname "$0")/lib.sh"
make_pc
for E2E_TERM in screen vt100; do
  # Shift+Tab from the first control goes round to OK; Space presses it.
  start_program 100 34 "$1"
  wait_for "Sample Main"
  keys BTab Space
  wait_for "EXIT=1"
  "${E2E_TMUX[@]}" kill-session -t e2e

  start_program 100 34 "$1"
  wait_for "Sample Main"
  # Alt+Down opens the combo box's list, F4 closes it again.
  keys M-d M-Down
  wait_for "B:"
  keys F4
  wait_gone "B:"
  # F12: the Drives menu; Esc leaves it.
  keys F12
  wait_for "Insert disks/two"
  keys Escape
  wait_gone "Insert disks/two"
  "${E2E_TMUX[@]}" kill-session -t e2e
done
