# The demo PC, made afresh in a directory: a removable A: holding disk 1 of
# a two-disk transfer set that send made on the other PC beside it (F12
# swaps disks), a fixed C: with C:\FENDRAL,
# where update keeps fendral.ini, and a fixed D:.  On C: a run meets an
# older copy of one document and a newer copy of another.
#
#   . scripts/lib/demo_pc.sh
#   make_demo_pc DIR SOURCE_TREE SEND
#
# SEND is the send program, which writes the set on the other PC.
make_demo_pc() {
  local pc=$1 src=$2 send=$3
  rm -rf "$pc"
  mkdir -p "$pc"/{slots,disks,c/WINDOWS,c/FENDRAL,c/DOCS,d}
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
  # The other PC, where the files come from, and the set that send makes
  # of them there: disk 1 holds the first part of BIG.DAT, disk 2 the rest
  # and the documents.
  local other=$pc/other
  mkdir -p "$other"/c/{DATA,DOCS}
  printf '[drives]\nA = removable, slots/a\nC = fixed, c\n[system]\ncwd = C:\\\n' > "$other/pc.ini"
  printf 'Fendral moved this file from the other PC.\r\n' > "$other/c/DOCS/README.TXT"
  printf 'Minutes of the meeting, new version.\r\n' > "$other/c/DOCS/MINUTES.TXT"
  printf 'Plans for next year.\r\n' > "$other/c/DOCS/PLANS.TXT"
  { head -c 40000 /dev/zero | tr '\0' 'a'; head -c 25000 /dev/zero | tr '\0' 'b'; } > "$other/c/DATA/BIG.DAT"
  touch -d '2026-11-02 09:30' "$other"/c/DOCS/* "$other/c/DATA/BIG.DAT"
  local said
  said=$(FENDRAL_PC=$other/pc.ini "$send" --disks "$pc/disks" --disk-size 48K 'C:\DATA' 'C:\DOCS' 2>&1) ||
    { echo "$said" >&2; return 1; }
  # C: has an older copy of the minutes, and a newer copy of the plans:
  # update asks what to do with that one.
  printf 'Minutes of the meeting.\r\n' > "$pc/c/DOCS/MINUTES.TXT"
  touch -d '2026-10-15 12:00' "$pc/c/DOCS/MINUTES.TXT"
  printf 'Plans for next year, edited on this PC.\r\n' > "$pc/c/DOCS/PLANS.TXT"
  touch -d '2026-12-01 08:00' "$pc/c/DOCS/PLANS.TXT"
  cp "$src/update/resources/fendral.hlp" "$pc/c/FENDRAL/FENDRAL.HLP"
  ln -s ../disks/1 "$pc/slots/a"
}
