# Disks changed through the Drives menu (F12) and from outside are seen by
# the program.
source "$(dirname "$0")/lib.sh"
make_pc
start_program 100 34 "$1"

wait_for "Disk Viewer"
wait_for "ONE.TXT"

# F12: the Drives menu, over the program.
keys F12
wait_for "A:  disks/one"
wait_for "Insert disks/two"
keys Enter
# The disk goes in and the menu closes.
wait_gone "Insert disks/two"
[[ "$(readlink "$E2E_PC/slots/a")" == */disks/two ]] || fail "the slot does not point at disk two"
keys M-l
wait_for "TWO.TXT"
wait_gone "ONE.TXT"

# From outside: the slot re-pointed by hand.
ln -sfn ../disks/one "$E2E_PC/slots/a"
keys M-l
wait_for "ONE.TXT"

# Ejected through the menu: the drive is not ready.
keys F12
wait_for "Eject"
keys Down Enter
wait_gone "Eject"
[[ ! -e "$E2E_PC/slots/a" ]] || fail "the slot is still there"
keys M-l
wait_for "(not ready)"

# A click on a line of the menu does what Enter does.
keys F12
wait_for "Insert disks/one"
click "$(column_of "Insert disks/one")" "$(row_of "Insert disks/one")"
wait_gone "Insert disks/one"
keys M-l
wait_for "ONE.TXT"

click "$(column_of "OK")" "$(row_of "OK ")"
wait_for "EXIT=0"
wait_for "TERMINAL=restored"
