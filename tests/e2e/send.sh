# send on a terminal: a set of two disks in A:, the progress line, the
# question for disk 2 answered by the number of the PC's second disk, the
# summary; both disks end with their control files.
source "$(dirname "$0")/lib.sh"
make_pc
rm -f "$E2E_PC/disks/one/ONE.TXT" "$E2E_PC/disks/two/TWO.TXT"
for disk in one two; do echo "capacity=1457664, cluster=512" >"$E2E_PC/disks/$disk/.medium"; done
mkdir -p "$E2E_PC/c/DATA"
head -c 300000 /dev/urandom >"$E2E_PC/c/DATA/BIG.BIN"
echo "a small file" >"$E2E_PC/c/DATA/A.TXT"
printf '#!/bin/sh\nexec %q --disk-size 200K --to A: "C:\\\\DATA"\n' "$1" >"$E2E_WORK/send-set"
chmod +x "$E2E_WORK/send-set"
start_program 160 20 "$E2E_WORK/send-set"

wait_for "Insert disk 2 into drive A: ("
wait_for "disks for it: 1=disks/one 2=disks/two"
keys 2 Enter
wait_for "send: 2 disks, 2 members (0.3 MB), 0 compressed (0.0 MB on the disks), 1 split; 0 files not sent"
wait_for "EXIT=0"
screen | grep -q "disk 1 in A:: written" || fail "no line for disk 1: $(screen)"
[[ -f "$E2E_PC/disks/one/~TARVEL~.001" ]] || fail "disk 1 has no control file"
[[ -f "$E2E_PC/disks/two/~TARVEL~.002" ]] || fail "disk 2 has no control file"
grep -q 'NEXTDISK=YES' "$E2E_PC/disks/one/~TARVEL~.001" || fail "disk 1 does not say that disk 2 follows"
