# What the terminal shows beyond text: the hourglass as a busy mark, and a
# PC of two colours drawn in reverse video instead of colours.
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
caption=$("${E2E_TMUX[@]}" capture-pane -p -e -t e2e:0 | grep -F "Disk Viewer")
[[ "$caption" == *$'\e[7m'* ]] || fail "the caption is not reversed: $(printf %q "$caption")"
if "${E2E_TMUX[@]}" capture-pane -p -e -t e2e:0 | grep -qE $'\e\\[(3|4|9|10)[0-7]m'; then
  fail "a two-colour PC is drawn in colours"
fi
