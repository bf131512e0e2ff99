#!/usr/bin/env bash
# host_state.sh SOURCE_DIR - scripts/check-layers fails on each use of the
# host's state (clocks, sleeps, time zone, environment, exit hooks, locale,
# stderr) planted outside the host seam, naming the file and what it uses,
# and lets the same text stand in the seam, in the robot, in send/ and in
# comments.
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$source_dir"/{win16,update,install,send} "$work"/
failures=0
fault() { echo "FAIL: $*"; failures=$((failures + 1)); }

# identifier|a line that uses it
uses=(
  'steady_clock|auto t = std::chrono::steady_clock::now();'
  'system_clock|auto t = std::chrono::system_clock::now();'
  'high_resolution_clock|auto t = std::chrono::high_resolution_clock::now();'
  'clock_gettime|clock_gettime(CLOCK_MONOTONIC, &ts);'
  'gettimeofday|gettimeofday(&tv, nullptr);'
  'sleep_for|std::this_thread::sleep_for(d);'
  'sleep_until|std::this_thread::sleep_until(t);'
  'nanosleep|nanosleep(&ts, nullptr);'
  'usleep|usleep(1000);'
  'localtime|struct tm *p = localtime(&t);'
  'localtime_r|localtime_r(&t, &tm);'
  'mktime|time_t t = mktime(&tm);'
  'tzset|tzset();'
  'getenv|const char *p = std::getenv("HOME");'
  'secure_getenv|const char *p = secure_getenv("HOME");'
  'setenv|setenv("TZ", "UTC", 1);'
  'putenv|putenv(sz);'
  'environ|char **pp = environ;'
  'atexit|std::atexit(Flush);'
  'at_quick_exit|at_quick_exit(Flush);'
  'setlocale|setlocale(LC_CTYPE, "");'
  'stderr|fprintf(stderr, "win16: %s\n", psz);'
  'cerr|std::cerr << "win16";'
  'clog|std::clog << "win16";'
)

# Planted outside the seam, in each kind of place the rule covers: every
# one is reported, by file and identifier, and the run fails.
places=(win16/dos win16/user win16/display win16/boot win16/include/win16 update install)
for i in "${!uses[@]}"; do
  place=${places[i % ${#places[@]}]}
  printf 'void Planted%d() {\n  %s\n}\n' "$i" "${uses[i]#*|}" >"$work/$place/planted_$i.cpp"
done
output=$(bash "$source_dir/scripts/check-layers" "$work" 2>&1)
status=$?
[[ $status == 1 ]] || fault "planted uses: exit status $status, wanted 1"
for i in "${!uses[@]}"; do
  place=${places[i % ${#places[@]}]}
  grep -qF -- "$place/planted_$i.cpp:2: ${uses[i]%%|*} " <<<"$output" ||
    fault "no report of ${uses[i]%%|*} planted in $place: $output"
done
find "$work" -name 'planted_*' -delete

# The same uses in the seam, the robot and send/, or in comments
# elsewhere, keep to the rules.
for i in "${!uses[@]}"; do
  printf 'void Planted%d() {\n  %s\n}\n' "$i" "${uses[i]#*|}" >"$work/win16/host/planted_$i.cpp"
  cp "$work/win16/host/planted_$i.cpp" "$work/win16/robot/planted_$i.cpp"
  cp "$work/win16/host/planted_$i.cpp" "$work/send/planted_$i.cpp"
  printf '// %s\n/* %s */\nint planted%d;\n' "${uses[i]#*|}" "${uses[i]#*|}" "$i" >"$work/win16/dos/planted_$i.cpp"
done
output=$(bash "$source_dir/scripts/check-layers" "$work" 2>&1) || fault "uses where they are allowed failed: $output"

((failures == 0)) && echo "host_state: every planted use reported, none where it is allowed"
((failures == 0))
