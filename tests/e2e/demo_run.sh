# The demo run by keys on an 80x30 terminal of each kind a user may have
# (xterm-256color, and screen and linux with 8 colours): both disks, the
# conflict settled by a new name, the completion, About; on each, the
# fields, shortcut letters and button edges stand out and the cursor stands
# at the rename field's caret.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/../../scripts/lib/demo_pc.sh"
E2E_PC=$E2E_WORK/demo-pc
ESC=$'\e'

# expect_styled TEXT REGEX WHAT: the line that holds TEXT, as the terminal
# draws it, matches the extended regex.
expect_styled() {
  local line
  line=$(styled_line_with "$1")
  grep -qE -- "$2" <<<"$line" || fail "$E2E_TERM: $3: $(printf %q "$line")"
}

for E2E_TERM in xterm-256color screen linux; do
  make_demo_pc "$E2E_PC" "$(dirname "$0")/../.." "$(dirname "$1")/send"
  start_program 80 30 "$1"
  wait_for "Fendral Update Utility"
  wait_for "<   Start   >"

  # Button edges: brackets, the face in colours of its own (a change of
  # attributes at the bracket); a shortcut letter underlined or coloured.
  wait_for "[    OK     ]"
  expect_styled "[    OK     ]" "${ESC}\[[0-9;]*m\[    " "OK's face is the dialog's"
  expect_styled "[    OK     ]" "${ESC}\[([0-9]+;)*(4|31)m(${ESC}\[[0-9;]*m)*O${ESC}" \
    "OK's shortcut letter does not stand out"

  # From A:, To C:; the combo fields in reverse video; Enter is Start's.
  keys BTab BTab Down
  wait_for "A:    v"
  keys Tab Down Down
  wait_for_match "A:    v.*C:    v"
  expect_styled "C:    v" "${ESC}\[([0-9]+;)*7m" "the combo fields do not stand out"
  keys Enter
  wait_for "Please insert disk #1 into drive A:."
  keys Enter
  wait_for "Please insert disk #2 into drive A:."
  keys F12
  wait_for "Insert disks/2"
  keys Enter
  wait_gone "Insert disks/2"
  keys Enter

  # The newer PLANS.TXT on C:: Rename, a new name typed in a field that
  # shows, the cursor after it.
  wait_for "newer verion of the file PLANS.TXT"
  wait_for "[ Rename ]"
  keys Tab Enter
  wait_for "File Rename"
  keys -l "plans2.txt"
  wait_for "PLANS2.TXT"
  expect_styled "PLANS2.TXT" "${ESC}\[([0-9]+;)*7m[^${ESC}]*PLANS2\.TXT" "the edit field does not stand out"
  expected_cursor="$(($(column_of "PLANS2.TXT") + 10)) $(row_of "PLANS2.TXT")"
  [[ "$(cursor_at)" == "$expected_cursor" ]] || fail "$E2E_TERM: the cursor is at $(cursor_at), not $expected_cursor"
  keys Enter

  wait_for "Update Complete"
  wait_for "4 Files"
  wait_for "65104 Bytes updated"
  keys Enter
  wait_gone "Update Complete"
  keys F10 Enter Enter
  wait_for "Version 2.00"
  keys Escape
  wait_gone "Version 2.00"
  keys M-o
  wait_for "EXIT=0"
  wait_for "TERMINAL=restored"
  "${E2E_TMUX[@]}" kill-session -t e2e

  grep -q "Plans for next year\." "$E2E_PC/c/DOCS/PLANS2.TXT" || fail "$E2E_TERM: no PLANS2.TXT from the disk"
  grep -q "edited on this PC" "$E2E_PC/c/DOCS/PLANS.TXT" || fail "$E2E_TERM: the PC's PLANS.TXT is gone"
  [[ $(stat -c %s "$E2E_PC/c/DATA/BIG.DAT") == 65000 ]] || fail "$E2E_TERM: BIG.DAT is not whole"
done
