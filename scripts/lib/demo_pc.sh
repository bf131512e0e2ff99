# The demo PC, made afresh in a directory: a removable A: holding disk 1 of
# a two-disk transfer set (F12 swaps disks), a fixed C: with C:\FENDRAL,
# where update keeps fendral.ini, and a fixed D:.  On C: a run meets an
# older copy of one document and a newer copy of another.
#
#   . scripts/lib/demo_pc.sh
#   make_demo_pc DIR SOURCE_TREE
make_demo_pc() {
  local pc=$1 src=$2
  rm -rf "$pc"
  mkdir -p "$pc"/{slots,disks/1,disks/2,c/WINDOWS,c/FENDRAL,c/DOCS,d}
  cat > "$pc/pc.ini" <<'INI'
[drives]
A = removable, slots/a
C = fixed, c
D = fixed, d, capacity=1457664, cluster=512
[media]
A = disks/1, disks/2
[system]
windows = C:\WINDOWS
cwd = C:\FENDRAL
path = C:\WINDOWS;C:\FENDRAL
screen = 640x480
colors = 16
INI
  # Disk 1: two documents, and the first half of a file split onto disk 2.
  local d1=$pc/disks/1 d2=$pc/disks/2
  printf '[disk.set]\r\nNEXTDISK=YES\r\n[split.file]\r\n\\DATA\\BIG.DAT=1 2\r\n' > "$d1/~TARVEL~.001"
  mkdir -p "$d1/DOCS" "$d1/DATA" "$d2/DATA" "$d2/DOCS"
  printf 'Fendral moved this file from the other PC.\r\n' > "$d1/DOCS/README.TXT"
  printf 'Minutes of the meeting, new version.\r\n' > "$d1/DOCS/MINUTES.TXT"
  head -c 40000 /dev/zero | tr '\0' 'a' > "$d1/DATA/BIG.DAT"
  # Disk 2: the rest of the split file and one more document.
  printf '[split.file]\r\n\\DATA\\BIG.DAT=1 0\r\n' > "$d2/~TARVEL~.002"
  head -c 25000 /dev/zero | tr '\0' 'b' > "$d2/DATA/BIG.DAT"
  printf 'Plans for next year.\r\n' > "$d2/DOCS/PLANS.TXT"
  touch -d '2026-11-02 09:30' "$d1"/DOCS/* "$d1/DATA/BIG.DAT" "$d2"/DOCS/*
  touch -d '2026-11-01 18:00' "$d2/DATA/BIG.DAT"
  # C: has an older copy of the minutes, and a newer copy of the plans:
  # update asks what to do with that one.
  printf 'Minutes of the meeting.\r\n' > "$pc/c/DOCS/MINUTES.TXT"
  touch -d '2026-10-15 12:00' "$pc/c/DOCS/MINUTES.TXT"
  printf 'Plans for next year, edited on this PC.\r\n' > "$pc/c/DOCS/PLANS.TXT"
  touch -d '2026-12-01 08:00' "$pc/c/DOCS/PLANS.TXT"
  cp "$src/update/resources/fendral.hlp" "$pc/c/FENDRAL/FENDRAL.HLP"
  ln -s ../disks/1 "$pc/slots/a"
}
