#!/usr/bin/env bash
# install from disk 1 in A: of a fresh PC, driven by keys, disk 2 inserted
# with F12; then the files, the groups and their desktop entries, and the
# installed update started from its entry's Exec line.
#   install.sh DIST_DIR
. "$(dirname "$0")/lib.sh"
dist=$1

pc="$E2E_WORK/pc"
mkdir -p "$pc/slots" "$pc/disks" "$pc/c/WINDOWS" "$pc/desktop"
cp -a "$dist/disk1" "$pc/disks/1"
cp -a "$dist/disk2" "$pc/disks/2"
ln -s ../disks/1 "$pc/slots/a"
cat >"$pc/pc.ini" <<'INI'
[drives]
A = removable, slots/a
C = fixed, c
[media]
A = disks/1, disks/2
[system]
windows = C:\WINDOWS
cwd = A:\
path = C:\WINDOWS
screen = 640x480
colors = 16
applications = desktop/applications
menus = desktop/menus
directories = desktop/desktop-directories
INI

"${E2E_TMUX[@]}" new-session -d -s e2e -x 80 -y 30 \
  "$(printf 'cd %q && env -u XDG_RUNTIME_DIR FENDRAL_PC=%q %q; echo "EXIT=$?"; exec sleep 600' \
    "$pc" "$pc/pc.ini" "$pc/slots/a/INSTALL.EXE")"
wait_for_match '< *Continue *>'
screen | grep -qF 'C:\FENDRAL' || fail "the destination is not C:\\FENDRAL"
keys Enter
wait_for "Fendral Disk 2"
keys F12
wait_for "Insert disks/2"
keys Enter
wait_gone "Insert disks/2"  # the Drives menu closes once the disk is in
keys Enter
wait_for "EXIT=0"

for f in disk1/UPDATE.EXE disk2/FENDRAL.HLP disk2/README.TXT; do
  copy="$pc/c/FENDRAL/$(basename "$f")"
  [ -f "$copy" ] || fail "$copy is missing"
  cmp -s "$dist/$f" "$copy" || fail "$copy differs from its disk"
  a=$(stat -c %Y "$dist/$f") b=$(stat -c %Y "$copy")
  [ $((a / 2)) -eq $((b / 2)) ] || fail "$copy lost its date ($a, $b)"
done
grep -q '^Name="Fendral"' "$pc"/c/WINDOWS/*.GRP || fail "no Fendral group"
grep -q '^Show=2' "$pc"/c/WINDOWS/*.GRP || fail "no minimised group"
grep -q '^hlp=winhelp.exe ^.hlp' "$pc"/c/WINDOWS/WIN.INI || fail "no help association"

entries=("$pc"/desktop/applications/*.desktop)
[ -f "${entries[0]}" ] || fail "no desktop entry"
if command -v desktop-file-validate >/dev/null; then
  for e in "${entries[@]}" "$pc"/desktop/desktop-directories/*.directory; do
    desktop-file-validate "$e" || fail "desktop-file-validate refused $e"
  done
fi
entry=$(grep -l '^Name=Fendral Update$' "${entries[@]}")
exec_line=$(sed -n 's/^Exec=//p' "$entry")
E2E_TARGET=e2e:1
"${E2E_TMUX[@]}" new-window -d -t e2e "$exec_line; echo EXIT=\$?; exec sleep 600"
wait_for "Fendral Update Utility"
echo "install e2e: ok"
