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
