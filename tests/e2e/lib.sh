# The terminal tests' helpers: a tmux server of the test's own, a fresh PC,
# keys sent, the screen read back.
#
#   source lib.sh
#   make_pc
#   start_program 100 34 "$PROGRAM"
#   wait_for "Disk Viewer"
#   keys F12
set -euo pipefail

E2E_WORK=$(mktemp -d)
# The programs' private files (their instance sockets) go with the test's.
export TMPDIR="$E2E_WORK"
E2E_TMUX=(tmux -S "$E2E_WORK/tmux.sock" -f "$E2E_WORK/tmux.conf")
E2E_DEFAULT_TERM=tmux-256color
infocmp "$E2E_DEFAULT_TERM" >/dev/null 2>&1 || E2E_DEFAULT_TERM=screen-256color
# The panes' shell is bash whatever the user's login shell is (nobody's is
# nologin, and a run without SHELL gets that from tmux).
cat >"$E2E_WORK/tmux.conf" <<CONF
set -g default-shell "$(command -v bash)"
set -g default-terminal "$E2E_DEFAULT_TERM"
set -g escape-time 0
set -g history-limit 0
set -g exit-empty off
CONF

e2e_cleanup() {
  "${E2E_TMUX[@]}" kill-server >/dev/null 2>&1 || true
  rm -rf "$E2E_WORK"
}
trap e2e_cleanup EXIT

# A PC with a removable A: (disks one and two, one in the slot) and a
# fixed C:.  Disk one holds ONE.TXT, disk two TWO.TXT.
make_pc() {
  local pc="$E2E_WORK/pc"
  mkdir -p "$pc/slots" "$pc/disks/one" "$pc/disks/two" "$pc/c/WINDOWS" "$pc/c/FENDRAL"
  echo one >"$pc/disks/one/ONE.TXT"
  echo two >"$pc/disks/two/TWO.TXT"
  ln -s ../disks/one "$pc/slots/a"
  cat >"$pc/pc.ini" <<INI
[drives]
A = removable, slots/a
C = fixed, c
[media]
A = disks/one, disks/two
[system]
windows = C:\\WINDOWS
cwd = C:\\FENDRAL
path = C:\\WINDOWS;C:\\FENDRAL
screen = 640x480
colors = ${E2E_COLORS:-16}
INI
  E2E_PC="$pc"
}

# The command line that runs a program on the PC in a pane (with
# TERM=$E2E_TERM when that is set, and the variables of $E2E_ENV); when it ends,
# the pane shows its exit code and whether the terminal is back in its
# ordinary mode, then waits.  The pane's shell outlives a Ctrl+C or Ctrl+\
# that ends the program, as an interactive shell does.
program_line() {
  printf 'trap : INT QUIT; cd %q && env -u XDG_RUNTIME_DIR FENDRAL_PC=%q %s %s %q; echo "EXIT=$?"; ' \
    "$E2E_PC/c/FENDRAL" "$E2E_PC/pc.ini" "${E2E_TERM:+TERM=$E2E_TERM}" "${E2E_ENV:-}" "$1"
  printf 'stty -a | grep -q -- " icanon" && stty -a | grep -q -- " echo " && echo TERMINAL=restored; exec sleep 600'
}

# start_program COLS ROWS PROGRAM: a new session with the program in it.
start_program() {
  "${E2E_TMUX[@]}" new-session -d -s e2e -x "$1" -y "$2" "$(program_line "$3")"
}

# start_window PROGRAM: the program in another window of the session.
start_window() {
  "${E2E_TMUX[@]}" new-window -d -t e2e "$(program_line "$1")"
}

keys() { "${E2E_TMUX[@]}" send-keys -t "${E2E_TARGET:-e2e:0}" "$@"; }

# The screen as text, its line characters read back as the ASCII look has
# them ('-', '|', '+', '='), so that a test reads both looks alike.
ascii_lines() {
  sed -e 's/─/-/g; s/│/|/g; s/═/=/g' -e 's/┌/+/g; s/┐/+/g; s/└/+/g; s/┘/+/g' \
    -e 's/├/+/g; s/┤/+/g; s/┬/+/g; s/┴/+/g; s/┼/+/g'
}
raw_screen() { "${E2E_TMUX[@]}" capture-pane -p -t "${E2E_TARGET:-e2e:0}"; }
screen() { raw_screen | ascii_lines; }

fail() {
  echo "FAILED: $*" >&2
  echo "---- screen ----" >&2
  screen >&2 || true
  exit 1
}

# wait_for TEXT: until the screen shows the text (10 seconds at most).
wait_for() {
  local i
  for ((i = 0; i < 200; i++)); do
    if screen | grep -qF -- "$1"; then
      return 0
    fi
    sleep 0.05
  done
  fail "the screen never showed \"$1\""
}

# wait_for_match REGEX: until a screen line matches the extended regex.
wait_for_match() {
  local i
  for ((i = 0; i < 200; i++)); do
    if screen | grep -qE -- "$1"; then
      return 0
    fi
    sleep 0.05
  done
  fail "no screen line matched /$1/"
}

# wait_gone TEXT: until the screen no longer shows the text.
wait_gone() {
  local i
  for ((i = 0; i < 200; i++)); do
    if ! screen | grep -qF -- "$1"; then
      return 0
    fi
    sleep 0.05
  done
  fail "the screen still shows \"$1\""
}

# The screen line that holds TEXT.
line_with() { screen | grep -F -- "$1" | head -n 1; }

# click COL ROW: a left click at a cell of the pane (from 0), sent as the
# terminal sends it: the press, then a moment later the release, in the
# SGR encoding where the terminal's description asks for it (xterm), else
# in the X10 encoding.
click() {
  local term=${E2E_TERM:-$E2E_DEFAULT_TERM}
  if infocmp "$term" 2>/dev/null | grep -qF 'kmous=\E[<'; then
    keys -l "$(printf '\033[<0;%d;%dM' $(($1 + 1)) $(($2 + 1)))"
    sleep 0.05
    keys -l "$(printf '\033[<0;%d;%dm' $(($1 + 1)) $(($2 + 1)))"
    return
  fi
  local cb
  for cb in 32 35; do
    keys -l "$(printf '\033[M%b%b%b' "\\x$(printf %x "$cb")" "\\x$(printf %x $((33 + $1)))" \
      "\\x$(printf %x $((33 + $2)))")"
    sleep 0.05
  done
}

# The column of TEXT in the screen line that holds it (from 0).
column_of() { line_with "$1" | awk -v t="$1" '{ print index($0, t) - 1 }'; }
# The row of the first screen line that holds TEXT (from 0).
row_of() { screen | grep -nF -- "$1" | head -n 1 | cut -d: -f1 | awk '{ print $1 - 1 }'; }

# The screen line that holds TEXT, with its attributes as escape sequences.
styled_line_with() {
  local row
  row=$(row_of "$1")
  [[ -n "$row" ]] || fail "no screen line holds \"$1\""
  "${E2E_TMUX[@]}" capture-pane -p -e -t "${E2E_TARGET:-e2e:0}" | ascii_lines | sed -n "$((row + 1))p"
}

# Where the terminal's cursor is: "COL ROW" (from 0), or "hidden".
cursor_at() {
  "${E2E_TMUX[@]}" display -p -t "${E2E_TARGET:-e2e:0}" '#{?cursor_flag,#{cursor_x} #{cursor_y},hidden}'
}
