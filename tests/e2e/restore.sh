# The terminal is given back when the program is ended by a signal or
# crashes, and the exit status says which signal it was (128 + its number,
# as the shell tells it); without a terminal it can draw on, the program
# says so and ends with 2.
source "$(dirname "$0")/lib.sh"
make_pc

program_pid() {
  local shell_pid
  shell_pid=$("${E2E_TMUX[@]}" list-panes -t e2e:0 -F '#{pane_pid}')
  pgrep -P "$shell_pid" | head -n 1
}

# The signal and the status it ends with.
for case in TERM:143 HUP:129 QUIT:131 SEGV:139 INT:130; do
  signal=${case%:*}
  start_program 100 34 "$1"
  wait_for "Disk Viewer"
  if [[ $signal == INT ]]; then
    keys C-c  # Ctrl+C on the terminal
  else
    pid=$(program_pid)
    [[ -n "$pid" ]] || fail "no program to signal"
    kill -s "$signal" "$pid"
  fi
  wait_for "EXIT="
  wait_for "TERMINAL=restored"
  [[ $(line_with "EXIT=") == "EXIT=${case#*:}" ]] || fail "SIG$signal ended the program with $(line_with "EXIT=")"
  "${E2E_TMUX[@]}" kill-session -t e2e
done

# No terminal: one line on stderr, status 2, nothing drawn.
name=$(basename "$1")
expected="$name needs a terminal; run it in one, e.g. x-terminal-emulator -e $1"
set +e
said=$(FENDRAL_PC=$E2E_PC/pc.ini "$1" </dev/null 2>&1 >"$E2E_WORK/out")
status=$?
set -e
[[ $status == 2 ]] || fail "without a terminal the program ended with $status"
[[ $said == "$expected" ]] || fail "without a terminal the program said: $said"
[[ ! -s $E2E_WORK/out ]] || fail "without a terminal the program wrote: $(cat "$E2E_WORK/out")"

# A terminal that cannot place its cursor: the same.
E2E_TERM=dumb start_program 250 34 "$1"
wait_for "EXIT="
[[ $(line_with "EXIT=") == "EXIT=2" ]] || fail "TERM=dumb ended the program with $(line_with "EXIT=")"
screen | grep -qxF -- "$expected" || fail "TERM=dumb: no word of the terminal"
echo "restore: passed"
