#!/usr/bin/env bash
# Setup answers F3 and Esc in the middle of a long file: the exit question
# within a second, No goes on with the file, Yes stops it at once (the part
# written is removed) and Setup says on the terminal that it was cancelled.
#   install_cancel.sh DIST_DIR
. "$(dirname "$0")/lib.sh"
dist=$1

pc="$E2E_WORK/pc"
mkdir -p "$pc/slots" "$pc/disks" "$pc/c/WINDOWS"
cp -a "$dist/disk1" "$pc/disks/1"
cp -a "$dist/disk2" "$pc/disks/2"
# A long program file: the copy takes seconds.
truncate -s 1900M "$pc/disks/1/UPDATE.EXE"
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
INI

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# KEY now: the exit question within a second.
question_within_a_second() {
  local t0 elapsed
  t0=$(now_ms)
  keys "$1"
  wait_for "Are you sure you want to exit Install"
  elapsed=$(($(now_ms) - t0))
  ((elapsed < 1000)) || fail "$1: the question came after $elapsed ms"
  echo "$1 during the copy: the question after $elapsed ms"
}

"${E2E_TMUX[@]}" new-session -d -s e2e -x 80 -y 30 \
  "$(printf 'cd %q && env -u XDG_RUNTIME_DIR FENDRAL_PC=%q %q; echo "EXIT=$?"; exec sleep 600' \
    "$pc" "$pc/pc.ini" "$pc/slots/a/INSTALL.EXE")"
wait_for_match '< *Continue *>'
keys Enter
wait_for "Copying the Update Utility"
question_within_a_second F3
keys n  # No: the copy goes on
wait_gone "Are you sure you want to exit Install"
wait_for "Copying the Update Utility"
question_within_a_second Escape
keys y
wait_for "EXIT="
screen | tr -d '\n' | grep -qF 'Setup was cancelled; the files it copied stay in C:\FENDRAL' ||
  fail "Setup did not say that it was cancelled"
left=$(find "$pc/c" -name '.~fendral-*')
[[ -z $left ]] || fail "the part of UPDATE.EXE written was left: $left"
[[ ! -e "$pc/c/FENDRAL/UPDATE.EXE" ]] || fail "a partial UPDATE.EXE stands in C:\\FENDRAL"
echo "install_cancel e2e: ok"
