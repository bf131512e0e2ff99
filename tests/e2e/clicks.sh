# Clicks alone carry both programs through their runs at 80x30 under
# xterm-256color (whose mouse reports press and release apart): a click on
# a button lets the program go on with nothing typed after it, in the
# middle of a long copy too.
#   clicks.sh UPDATE DIST_DIR
source "$(dirname "$0")/lib.sh"
update=$1
dist=$2
E2E_TERM=xterm-256color

# click_button WORD [HOW]: a click on the word in the first line where it
# stands as a button's text (between < > or [ ]); HOW "together" sends its
# press and release in one write, as a slow link brings them.
click_button() {
  local row col
  row=$(screen | grep -nE "[<[] *$1 *[]>]" | head -n 1 | cut -d: -f1)
  [[ -n $row ]] || fail "no button $1"
  col=$(screen | sed -n "${row}p" | awk -v w="$1" '{ print index($0, w) - 1 }')
  if [[ ${2:-} == together ]]; then
    keys -l "$(printf '\033[<0;%d;%dM\033[<0;%d;%dm' $((col + 1)) "$row" $((col + 1)) "$row")"
  else
    click "$col" "$((row - 1))"
  fi
}

# update: a 128 MB member (its copy outlasts a click) on disk one, one more file on disk two.
make_pc
pc=$E2E_PC
printf '[disk.set]\r\nNEXTDISK=YES\r\n' >"$pc/disks/one/~TARVEL~.001"
: >"$pc/disks/two/~TARVEL~.002"
head -c 128M /dev/urandom >"$pc/disks/one/BIG.DAT"
printf '[update.settings]\r\nFrom=A:\r\nTo=C:\r\n' >"$pc/c/FENDRAL/FENDRAL.INI"
start_program 80 30 "$update"
wait_for_match "A:    v.*C:    v"
click_button Start
wait_for "Please insert disk #1 into drive A:."
# The status line, over the desktop's bottom row of an 80x30 terminal.
[[ $(screen | tail -n 1) == " F12: change the disk in A:  Enter OK  Esc Cancel"* ]] ||
  fail "the status line at the disk prompt: $(screen | tail -n 1)"
click_button OK
wait_for "Please insert disk #2 into drive A:."
cmp -s "$pc/c/BIG.DAT" "$pc/disks/one/BIG.DAT" || fail "BIG.DAT was not copied whole"
ln -sfn ../disks/two "$pc/slots/a"
click_button OK
wait_for "Update Complete"
[[ -f $pc/c/TWO.TXT ]] || fail "TWO.TXT was not copied"
click_button OK
wait_gone "Update Complete"
click_button OK together
wait_for "EXIT=0"
"${E2E_TMUX[@]}" kill-session -t e2e

# Setup: Continue, then the second disk's OK.
pc=$E2E_WORK/setup-pc
mkdir -p "$pc/slots" "$pc/disks" "$pc/c/WINDOWS"
cp -a "$dist/disk1" "$pc/disks/1"
cp -a "$dist/disk2" "$pc/disks/2"
# A big file on disk 1, whose copy outlasts the click on Continue.
head -c 128M /dev/urandom >"$pc/disks/1/BIG.DAT"
sed -i 's/^1:UPDATE.EXE,.*/&\n1:BIG.DAT,"a big file"/' "$pc/disks/1/FENDRAL.INF"
ln -s ../disks/1 "$pc/slots/a"
cat >"$pc/pc.ini" <<'INI'
[drives]
A = removable, slots/a
C = fixed, c
[system]
windows = C:\WINDOWS
cwd = A:\
path = C:\WINDOWS
applications = desktop/applications
menus = desktop/menus
directories = desktop/desktop-directories
INI
"${E2E_TMUX[@]}" new-session -d -s e2e -x 80 -y 30 \
  "$(printf 'cd %q && env -u XDG_RUNTIME_DIR TERM=%s FENDRAL_PC=%q %q; echo "EXIT=$?"; exec sleep 600' \
    "$pc" "$E2E_TERM" "$pc/pc.ini" "$pc/slots/a/INSTALL.EXE")"
wait_for_match '< *Continue *>'
click_button Continue
wait_for "Fendral Disk 2"
[[ -f $pc/c/FENDRAL/UPDATE.EXE ]] || fail "disk 1 was not copied"
ln -sfn ../disks/2 "$pc/slots/a"
click_button OK
wait_for "EXIT=0"
[[ -f $pc/c/FENDRAL/FENDRAL.HLP ]] || fail "disk 2 was not copied"
cmp -s "$pc/c/FENDRAL/BIG.DAT" "$pc/disks/1/BIG.DAT" || fail "Setup's BIG.DAT was not copied whole"
echo "clicks: passed"
