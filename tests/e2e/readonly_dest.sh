# A To drive and a directory on it that cannot be written, on a terminal,
# as a user who is not root (CTest runs this through scripts/run-unprivileged):
# the reason is shown once and the run ends "Update Aborted"; a split
# member onto the drive ends without asking for its disks in a circle.
source "$(dirname "$0")/lib.sh"
make_pc
one="$E2E_PC/disks/one"
two="$E2E_PC/disks/two"
rm -f "$one/ONE.TXT" "$two/TWO.TXT"
mkdir -p "$E2E_PC/e/DATA" "$one/DATA" "$two/DATA"
printf '[disk.set]\r\nNEXTDISK=YES\r\n[split.file]\r\n\\DATA\\BIG.DAT=1 2\r\n' >"$one/~TARVEL~.001"
printf '[split.file]\r\n\\DATA\\BIG.DAT=1 0\r\n' >"$two/~TARVEL~.002"
printf first- >"$one/DATA/BIG.DAT"
printf second >"$two/DATA/BIG.DAT"
printf b >"$one/DATA/B.TXT"
sed -i 's|^C = fixed, c$|C = fixed, c\nE = fixed, e|' "$E2E_PC/pc.ini"

# run_to_e REASON: a run from A: to E: whose messages are answered with
# Enter (disk prompts with the disk asked for put in); the reason must show
# once, before "Update Aborted".
run_to_e() {
  ln -sfn ../disks/one "$E2E_PC/slots/a"
  start_program 80 30 "$E2E_BIN"
  wait_for "Fendral Update Utility"
  keys BTab BTab Down
  wait_for "A:    v"
  keys Tab Down Down Down
  wait_for_match "A:    v.*E:    v"
  keys Enter
  wait_for "Please insert disk #1 into drive A:."
  keys Enter
  local i seen=0 prompts=0
  for ((i = 0; i < 400; i++)); do
    local shown
    shown=$(screen)
    if grep -qF "Update Aborted" <<<"$shown"; then
      break
    elif grep -qF "$1" <<<"$shown"; then
      ((++seen))
      keys Enter
      wait_gone "$1"
    elif grep -qF "Please insert disk #2" <<<"$shown"; then
      ((++prompts > 2)) && fail "disk prompts in a circle"
      ln -sfn ../disks/two "$E2E_PC/slots/a"
      keys Enter
      sleep 0.2
    elif grep -qE "split accross|Sharing Violation|Cannot write to drive E:$" <<<"$shown"; then
      fail "a message that does not tell the reason"
    fi
    sleep 0.05
  done
  wait_for "Update Aborted"
  [[ $seen == 1 ]] || fail "the reason was shown $seen times"
  keys Enter
  wait_gone "Update Aborted"
  keys M-o
  wait_for "EXIT=0"
  "${E2E_TMUX[@]}" kill-session -t e2e
}

# A directory read-only for this user: B.TXT cannot go in E:\DATA.
E2E_BIN=$1
chmod 0555 "$E2E_PC/e/DATA"
if [[ $(id -u) -ne 0 ]]; then
  run_to_e "the directory is read-only for this"
  [[ ! -e "$E2E_PC/e/DATA/B.TXT" ]] || fail "B.TXT was written into a read-only directory"
fi
chmod 0755 "$E2E_PC/e/DATA"

# The whole drive read-only, the split member (now the first member) and
# its directory missing on it.
rm "$one/DATA/B.TXT"
rmdir "$E2E_PC/e/DATA"
chmod 0555 "$E2E_PC/e"
run_to_e "the drive is write-protected"
chmod 0755 "$E2E_PC/e"
[[ ! -e "$E2E_PC/e/DATA" ]] || fail "a directory was made on a read-only drive"
