# The sample program on a terminal: its dialogs, and what each key and
# click does.
source "$(dirname "$0")/lib.sh"
make_pc
start_program 100 34 "$1"

wait_for "Sample Main"
wait_for "Drive:"
wait_for "Name:"
line_with "Go" | grep -q "Modal" || fail "the buttons are not on one line"

# Enter presses the default button: a message box with the system's caption.
keys Enter
wait_for "Go pressed"
wait_for "Error"
keys Escape
wait_gone "Go pressed"

# Alt+N goes to the edit field, which takes the text in upper case.
keys M-n
keys -l "abc"
wait_for "Name:    ABC"
# Typed UTF-8 reaches the program in Windows-1252 (upper-cased as its
# letters are) and shows as itself again.
keys -l "é€"
wait_for "Name:    ABCÉ€"

# Alt+D to the combo box, Alt+Down opens its list, F4 closes it.
keys M-d M-Down
wait_for "B:"
keys F4
wait_gone "B:"
# A key whose sequence comes in two writes (as a slow line may cut it) is
# still that key: Alt+Down as Esc, then the rest.
keys -l $'\e'
keys -l '[1;3B'
wait_for "B:"
keys F4
wait_gone "B:"

# The same with the mouse: a click on the arrow opens the list, one on an
# item picks it.
click "$(($(column_of "   v") + 3))" "$(row_of "Drive:")"
wait_for "B:"
click "$(column_of "B:")" "$(row_of "B:")"
wait_for "Drive:   B:"

# A click on the menu bar opens its popup; Esc closes it, and a second
# Esc leaves the bar.
click "$(column_of "File")" "$(row_of "File")"
wait_for "Exit"
keys Escape
wait_gone "Exit"
keys Escape

# A mnemonic opens the modal child dialog; a click on its button ends it.
keys M-m
wait_for "Child"
click "$(column_of "Yes")" "$(row_of "Yes")"
wait_gone "Child"

# F10 selects the menu bar's first title, Enter opens its popup and
# chooses its first command, the modeless progress dialog.
keys F10
keys Enter
wait_for "Exit"
keys Enter
wait_for "Working"
wait_for "Cancel"

# A click on OK of the main dialog ends the program; the terminal is as it was.
click "$(column_of "OK   ]")" "$(row_of "OK   ]")"
wait_for "EXIT=1"
wait_for "TERMINAL=restored"
