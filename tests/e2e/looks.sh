# What the terminal shows beyond text: the hourglass as a busy mark, and a
# PC of two colours (or any PC under NO_COLOR) drawn in reverse video
# instead of colours.
source "$(dirname "$0")/lib.sh"
E2E_COLORS=2
make_pc
start_program 100 34 "$1"

wait_for "Disk Viewer"
wait_gone "(busy)"
keys M-w
wait_for "(busy)"
keys M-w
wait_gone "(busy)"

# Two colours: the caption is reversed, and no colour is set anywhere.
expect_two_colours() {
  local caption
  caption=$("${E2E_TMUX[@]}" capture-pane -p -e -t e2e:0 | grep -F "Disk Viewer")
  [[ "$caption" == *$'\e[7m'* ]] || fail "$1: the caption is not reversed: $(printf %q "$caption")"
  if "${E2E_TMUX[@]}" capture-pane -p -e -t e2e:0 | grep -qE $'\e\\[(3|4|9|10)[0-7]m'; then
    fail "$1 is drawn in colours"
  fi
}
expect_two_colours "a two-colour PC"
"${E2E_TMUX[@]}" kill-session -t e2e

# NO_COLOR on a PC of 16 colours: the same look.
E2E_COLORS=16
make_pc
E2E_ENV=NO_COLOR=1 start_program 100 34 "$1"
wait_for "Disk Viewer"
expect_two_colours "with NO_COLOR, the screen"
"${E2E_TMUX[@]}" kill-session -t e2e

# Frames in line characters where the terminal can draw them: in a UTF-8
# locale, or through the alternate character set in the C locale (which
# tmux keeps as the set's letters between shifts); in ASCII on a terminal
# that has neither (sun in the C locale).
for case in "C.UTF-8 $E2E_DEFAULT_TERM lines" "C $E2E_DEFAULT_TERM acs" "C sun ascii"; do
  read -r locale E2E_TERM look <<<"$case"
  E2E_ENV="LC_ALL=$locale" start_program 100 34 "$1"
  wait_for "Disk Viewer"
  frame=$(raw_screen | grep -F "Disk Viewer")
  case $look in
    lines)
      [[ $frame == *┌*┐* ]] || fail "$case: no line corners: $frame"
      raw_screen | grep -qF "└──" || fail "$case: no bottom edge in lines"
      ;;
    acs)
      styled=$("${E2E_TMUX[@]}" capture-pane -p -e -t e2e:0)
      [[ $styled == *$'\x0el'* && $styled == *$'\x0emqqq'* ]] || fail "$case: no frame in the alternate set"
      ;;
    ascii)
      [[ $frame == *+*+* ]] || fail "$case: no ASCII corners: $frame"
      raw_screen | grep -qF -- "+--" || fail "$case: no bottom edge in ASCII"
      ! raw_screen | grep -qF "─" || fail "$case: line characters on a terminal without them"
      ;;
  esac
  "${E2E_TMUX[@]}" kill-session -t e2e
done
unset E2E_TERM
