#!/usr/bin/env bash
# install from disk 1 in A: of a PC under a host directory whose name is
# not ASCII, whose Windows directory already has the groups of another
# Program Manager and an association for .TXT; driven by keys, disk 2
# inserted with F12.  Then: the files; every group in progman.ini and in
# group files that a reader of the format reads; the desktop's menus as
# pyxdg and libgnome-menu list them (also under XDG_MENU_PREFIX=gnome-);
# and every entry's Exec line, split by GLib's rules, started from /.
#   install.sh DIST_DIR GROUPFILE NOTE MENUS_PY
. "$(dirname "$0")/lib.sh"
dist=$1 groupfile=$2 note=$3 menus=$4

home="$E2E_WORK/j$(printf '\xc3\xbc')rgen"
pc="$home/pc"
win="$pc/c/WINDOWS"
mkdir -p "$pc/slots" "$pc/disks" "$win" "$E2E_WORK/xdg/menus" "$E2E_WORK/xdg-data"
cp -a "$dist/disk1" "$pc/disks/1"
cp -a "$dist/disk2" "$pc/disks/2"
ln -s ../disks/1 "$pc/slots/a"
# A group whose name has letters of the code page's upper half (an empty
# one: the INF's section names lose their blanks), and notes whose first
# line is the same text (Windows-1252 bytes).
ansi=$(printf '\xc4rger \x96 \x80 caf\xe9')
utf8='Ärger – € café'
{ printf '%s\r\n' "$ansi"; cat "$dist/disk2/README.TXT"; } >"$pc/disks/2/README.TXT"
sed -i "s/^Documents\r\$/Documents\r\n\"$ansi\"\r/" "$pc/disks/1/FENDRAL.INF"
# The Windows directory of a PC that ran Windows 3.1.
"$groupfile" write "$win/MAIN.GRP" Main "File Manager=WINFILE.EXE" "Control Panel=CONTROL.EXE"
"$groupfile" write "$win/ACCESSOR.GRP" Accessories "Write=WRITE.EXE" "Clock=CLOCK.EXE"
cp "$win/MAIN.GRP" "$E2E_WORK/MAIN.GRP"
cp "$win/ACCESSOR.GRP" "$E2E_WORK/ACCESSOR.GRP"
printf '[Settings]\r\nOrder= 2 1\r\n[Groups]\r\nGroup1=C:\\WINDOWS\\MAIN.GRP\r\nGroup2=C:\\WINDOWS\\ACCESSOR.GRP\r\n' \
  >"$win/PROGMAN.INI"
cp "$note" "$win/NOTE.EXE"
printf '[Extensions]\r\ntxt=note.exe ^.txt\r\n' >"$win/WIN.INI"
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
INI
# The desktop's places: the user's own (the PC says none), and a root menu
# of each prefix that merges what the programs put in.
export XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config"
export XDG_CONFIG_DIRS="$E2E_WORK/xdg" XDG_DATA_DIRS="$E2E_WORK/xdg-data"
for prefix in "" gnome-; do
  cat >"$E2E_WORK/xdg/menus/${prefix}applications.menu" <<'MENU'
<!DOCTYPE Menu PUBLIC "-//freedesktop//DTD Menu 1.0//EN"
 "http://www.freedesktop.org/standards/menu-spec/menu-1.0.dtd">
<Menu>
  <Name>Applications</Name>
  <DefaultAppDirs/>
  <DefaultDirectoryDirs/>
  <DefaultMergeDirs/>
</Menu>
MENU
done
on_pc() { printf 'env -u XDG_RUNTIME_DIR FENDRAL_PC=%q XDG_DATA_HOME=%q XDG_CONFIG_HOME=%q ' \
  "$pc/pc.ini" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"; }

"${E2E_TMUX[@]}" new-session -d -s e2e -x 80 -y 30 \
  "$(printf 'cd %q && %s %q; echo "EXIT=$?"; exec sleep 600' "$pc" "$(on_pc)" "$pc/slots/a/INSTALL.EXE")"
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

for f in 1/UPDATE.EXE 2/FENDRAL.HLP 2/README.TXT; do
  copy="$pc/c/FENDRAL/$(basename "$f")"
  [ -f "$copy" ] || fail "$copy is missing"
  cmp -s "$pc/disks/$f" "$copy" || fail "$copy differs from its disk"
  a=$(stat -c %Y "$pc/disks/$f") b=$(stat -c %Y "$copy")
  [ $((a / 2)) -eq $((b / 2)) ] || fail "$copy lost its date ($a, $b)"
done
grep -q '^hlp=winhelp.exe ^.hlp' "$win/WIN.INI" || fail "no help association"
[ -x "$win/WINHELP.EXE" ] || fail "the help association names no program on the PC"

# Every group: the two of before untouched, ours after them in Order=.
ini=$(tr -d '\r' <"$win/PROGMAN.INI")
for n in 1 2 3 4 5; do
  grep -q "^Group$n=" <<<"$ini" || fail "progman.ini names no Group$n: $ini"
done
grep -qx 'Order=2 1 3 4 5' <<<"$ini" || fail "Order= does not list every group: $ini"
cmp -s "$E2E_WORK/MAIN.GRP" "$win/MAIN.GRP" || fail "MAIN.GRP changed"
cmp -s "$E2E_WORK/ACCESSOR.GRP" "$win/ACCESSOR.GRP" || fail "ACCESSOR.GRP changed"
group=$("$groupfile" dump "$win/FENDRAL.GRP") || fail "FENDRAL.GRP does not read as a group file"
expected="name=Fendral
show=1
items=2
slots=2
item=Fendral Update|C:\FENDRAL\UPDATE.EXE|C:\FENDRAL\UPDATE.EXE|0|37,37
item=Fendral Update Help|C:\FENDRAL\FENDRAL.HLP||0|112,37"
[ "$group" = "$expected" ] || fail "FENDRAL.GRP reads as:
$group"
"$groupfile" dump "$win/DOCUMENT.GRP" | grep -qx 'show=2' || fail "Documents is not minimised"

# The entries, as the desktop's own tools read them.
entries=("$XDG_DATA_HOME"/applications/*.desktop)
[ ${#entries[@]} -eq 3 ] || fail "${#entries[@]} desktop entries, not 3: ${entries[*]}"
for e in "${entries[@]}" "$XDG_DATA_HOME"/desktop-directories/*.directory; do
  desktop-file-validate "$e" || fail "desktop-file-validate refused $e"
done
grep -qx "Name=$utf8" "$XDG_DATA_HOME"/desktop-directories/*.directory || fail "no group named $utf8"
want="Fendral	Fendral Update	utilities-terminal
Fendral	Fendral Update Help	help-browser
Documents	Read Me	text-x-generic"
for prefix in "" gnome-; do
  listed=$(XDG_MENU_PREFIX=$prefix "$menus" list) || fail "the menus cannot be read (prefix '$prefix')"
  for library in pyxdg gmenu; do
    got=$(grep "^$library	" <<<"$listed" | cut -f2- | sort)
    [ "$got" = "$(sort <<<"$want")" ] || fail "$library (prefix '$prefix') lists:
$got"
  done
done
[ -L "$XDG_CONFIG_HOME/menus/gnome-applications-merged" ] || fail "no gnome-applications-merged"

# Each entry started from / as a launcher would: its Exec line, split by
# GLib's rules.
entry_of() { grep -l "^Name=$1\$" "${entries[@]}" | while read -r e; do grep -q "^Icon=$2\$" "$e" && echo "$e"; done; }
start_entry() {
  local command
  command=$("$menus" exec "$1") || fail "GLib cannot split the Exec line of $1"
  E2E_TARGET=e2e:$2
  "${E2E_TMUX[@]}" new-window -d -t "e2e:$2" "cd / && $command; echo EXIT=\$?; exec sleep 600"
}
start_entry "$(entry_of 'Fendral Update' utilities-terminal)" 1
wait_for "Fendral Update Utility"
keys F10 h h  # Help, which update finds in its own directory
wait_for "Help - Running an update"
start_entry "$(entry_of 'Fendral Update Help' help-browser)" 2
wait_for "Help - Contents"
keys Escape
wait_for "EXIT=0"
readme=$(grep -l "^Icon=text-x-generic" "${entries[@]}" | xargs grep -l "^X-Fendral-Command=.*NOTE.EXE" | head -1)
[ -n "$readme" ] || fail "no README entry through its association"
start_entry "$readme" 3
wait_for "$utf8"  # the first line of the notes, through NOTE.EXE
echo "install e2e: ok"
