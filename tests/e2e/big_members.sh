# Members beyond 2 GB on a terminal: a 3.5 GB member (sparse on the disk)
# is copied whole to a drive with room, its size, "Files Updated" and
# "Total Bytes Updated" readable while it copies; a 4.5 GB file on the disk,
# which DOS cannot show, is named once and passed over.
source "$(dirname "$0")/lib.sh"
make_pc
if (($(df --output=avail -B1 "$E2E_PC" | tail -n 1) < 7000000000)); then
  echo "skipped: the host has no room for a 3.5 GB copy"
  exit 0
fi
disk="$E2E_PC/disks/one"
rm -f "$disk/ONE.TXT"
printf '[disk.set]\r\n' >"$disk/~TARVEL~.001"
printf aa >"$disk/A.TXT"
truncate -s 3500000000 "$disk/BIG.BIN"
mkdir -p "$disk/DATA"
truncate -s 4500000000 "$disk/DATA/HUGE.ISO"
start_program 80 30 "$1"
wait_for "Fendral Update Utility"
keys BTab BTab Down
wait_for "A:    v"
keys Tab Down Down
wait_for_match "A:    v.*C:    v"
keys Enter
wait_for "Please insert disk #1 into drive A:."
keys Enter

# wait_long TEXT SECONDS: as wait_for, for a copy that takes its time.
wait_long() {
  local i
  for ((i = 0; i < $2 * 20; i++)); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  fail "the screen never showed \"$1\""
}

# While BIG.BIN copies: its size whole, the labels beside the fields.
# (A screen read while the terminal draws may catch it half drawn: each
# is waited for.)
wait_for "A:\\BIG.BIN"
wait_for "[3500000000]"
# The size's row with "Files Updated"'s, the bytes' row with "Total Bytes
# Updated"'s: each label whole beside its field.
wait_for_match "\(in bytes\) \[3500000000\] +Updated +\[ *[0-9]+\]"
wait_for_match "Total Bytes"
wait_for_match "Updated +\[ *[0-9]+\] +Updated +\[ *[0-9]+\]"

wait_long "larger than DOS can" 240
wait_for "A:\\DATA\\HUGE.ISO"
keys Enter
wait_for "Update Complete"
wait_for "2 Files"
wait_for "3500000002 Bytes updated"
screen | grep -qF "larger than DOS" && fail "the passed-over file is named twice"
keys Enter
wait_gone "Update Complete"
keys M-o
wait_for "EXIT=0"
[[ $(stat -c %s "$E2E_PC/c/BIG.BIN") == 3500000000 ]] || fail "BIG.BIN is not whole"
[[ ! -e "$E2E_PC/c/DATA/HUGE.ISO" ]] || fail "HUGE.ISO was copied"
