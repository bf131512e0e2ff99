# The terminal is given back when the program is ended by a signal or
# crashes.
source "$(dirname "$0")/lib.sh"
make_pc

program_pid() {
  local shell_pid
  shell_pid=$("${E2E_TMUX[@]}" list-panes -t e2e:0 -F '#{pane_pid}')
  pgrep -P "$shell_pid" | head -n 1
}

for signal in TERM HUP SEGV; do
  start_program 100 34 "$1"
  wait_for "Disk Viewer"
  pid=$(program_pid)
  [[ -n "$pid" ]] || fail "no program to signal"
  kill -s "$signal" "$pid"
  wait_for "EXIT="
  wait_for "TERMINAL=restored"
  line_with "EXIT=" | grep -qv "EXIT=0" || fail "a program ended by SIG$signal reported success"
  "${E2E_TMUX[@]}" kill-session -t e2e
done

# Ctrl+C on the terminal.
start_program 100 34 "$1"
wait_for "Disk Viewer"
keys C-c
wait_for "EXIT="
wait_for "TERMINAL=restored"
line_with "EXIT=" | grep -qv "EXIT=0" || fail "a program ended by Ctrl+C reported success"
