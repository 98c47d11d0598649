#!/usr/bin/env bash
# The side-by-side: the same report (bench/side_by_side/report.json: rows of three texts,
# a group header and a footer with its sum every 50 rows, "第 N 页 / 共 M 页" at the foot of
# each page, two passes, A4) written to PDF by nqreport and by the floor, a program that
# writes the same strings at the same places through QPdfWriter alone. The programs run in
# turn, round after round, so that a busy machine slows them alike; the table gives the
# medians of wall time, CPU time (user + system) and peak memory, and each program's time
# as a multiple of the floor's in the same round (median over the rounds).
#
#   bench/side_by_side.sh [--rounds N] [--rows N,N,...]     (default: 5 rounds, 20000,100000,200000)
#
# Builds nqreport and bench_pdf_floor in build/ (Release or RelWithDebInfo, configured
# here when build/ is new); its files go to build/bench/side_by_side/.
set -euo pipefail

rounds=5
sizes=20000,100000,200000
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds="${2:-}"; shift $(($# > 1 ? 2 : 1)) ;;
    --rows) sizes="${2:-}"; shift $(($# > 1 ? 2 : 1)) ;;
    *) echo "usage: bench/side_by_side.sh [--rounds N] [--rows N,N,...]" >&2; exit 2 ;;
  esac
done
[[ "$rounds" =~ ^[1-9][0-9]*$ ]] || { echo "--rounds wants a positive whole number" >&2; exit 2; }
[[ "$sizes" =~ ^[1-9][0-9]*(,[1-9][0-9]*)*$ ]] || { echo "--rows wants row counts like 20000,100000" >&2; exit 2; }

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
here="$root/bench/side_by_side"

if [ ! -x /usr/bin/time ]; then
  if [ "$(id -u)" = 0 ]; then
    "$root/scripts/install-deps.sh"
  else
    echo "/usr/bin/time is missing: run scripts/install-deps.sh as root" >&2
    exit 1
  fi
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
fi
type="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")"
case "$type" in
  Release | RelWithDebInfo) ;;
  *) echo "build/ is configured as '${type:-no type}': timings need Release or RelWithDebInfo" >&2; exit 1 ;;
esac
if grep -q '^NQ_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
  echo "build/ is built with the sanitizers: timings need a build without them" >&2
  exit 1
fi
if grep -q '^NQ_BUILD_BENCH:BOOL=OFF' "$build/CMakeCache.txt"; then
  echo "build/ leaves the benchmarks out: configure it with -DNQ_BUILD_BENCH=ON" >&2
  exit 1
fi
# Only the table goes to standard output.
cmake --build "$build" --target nqreport bench_pdf_floor -j 2 >&2

nqreport="$build/tools/nqreport/nqreport"
floor="$build/bench/bench_pdf_floor"
work="$build/bench/side_by_side"
mkdir -p "$work"
# Both programs draw without a display, and Qt wants a private runtime folder.
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

"$nqreport" template convert "$here/report.json" "$work/report.nqf" >&2

# Runs one program under /usr/bin/time; appends "rows what round wall cpu peakKiB" to results.
results="$work/results.txt"
: >"$results"
measure() {
  local rows="$1" what="$2" round="$3"
  shift 3
  if ! /usr/bin/time -f '%e %U %S %M' -o "$work/time.txt" "$@" >"$work/run.log" 2>&1; then
    echo "$what failed at $rows rows:" >&2
    cat "$work/run.log" >&2
    exit 1
  fi
  read -r wall user sys peak <"$work/time.txt"
  echo "$rows $what $round $wall $(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }') $peak" >>"$results"
}

pages() { pdfinfo "$1" 2>/dev/null | awk '/^Pages:/ { print $2 }'; }

for rows in ${sizes//,/ }; do
  csv="$work/rows-$rows.csv"
  [ -s "$csv" ] || "$here/make_rows.sh" "$rows" >"$csv"
  for ((round = 1; round <= rounds; round++)); do
    echo "$rows rows, round $round of $rounds" >&2
    measure "$rows" floor "$round" "$floor" "$csv" "$work/floor.pdf"
    measure "$rows" pdf "$round" "$nqreport" build "$work/report.nqf" --data "Rows=$csv" --pdf "$work/report.pdf"
    measure "$rows" nqp "$round" "$nqreport" build "$work/report.nqf" --data "Rows=$csv" -o "$work/report.nqp"
    measure "$rows" print "$round" "$nqreport" print "$work/report.nqp" --pdf "$work/printed.pdf"
  done
  # The floor stands for this report only while it writes as many pages.
  if command -v pdfinfo >/dev/null; then
    a="$(pages "$work/floor.pdf")" b="$(pages "$work/report.pdf")" c="$(pages "$work/printed.pdf")"
    if [ "$a" != "$b" ] || [ "$a" != "$c" ]; then
      echo "pages differ at $rows rows: floor $a, build --pdf $b, print --pdf $c" >&2
      exit 1
    fi
    echo "$rows rows: $a pages" >&2
  fi
done

# Medians per program and size; ratios to the floor of the same round, then their median.
awk -v order="$sizes" '
  function median(list,    n, v, i, j, t) {
    n = split(list, v, " ")
    for (i = 2; i <= n; i++)
      for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  { wall[$1, $2] = wall[$1, $2] " " $4; cpu[$1, $2] = cpu[$1, $2] " " $5; peak[$1, $2] = peak[$1, $2] " " $6
    w[$1, $2, $3] = $4; c[$1, $2, $3] = $5; rounds[$1] = $3 > rounds[$1] ? $3 : rounds[$1] }
  END {
    label["floor"] = "floor (QPdfWriter alone)"
    label["pdf"] = "`nqreport build --pdf`"
    label["nqp"] = "`nqreport build -o X.nqp`"
    label["print"] = "`nqreport print X.nqp --pdf`"
    print "| rows | program | wall s | CPU s | peak MiB | wall × floor | CPU × floor | rows/s (CPU) |"
    print "|---|---|---|---|---|---|---|---|"
    n = split(order, sizes, ",")
    for (i = 1; i <= n; i++) {
      r = sizes[i]
      split("floor pdf nqp print", programs, " ")
      for (p = 1; p <= 4; p++) {
        what = programs[p]
        rw = ""; rc = ""
        for (k = 1; k <= rounds[r]; k++) {
          rw = rw " " (w[r, "floor", k] > 0 ? w[r, what, k] / w[r, "floor", k] : 0)
          rc = rc " " (c[r, "floor", k] > 0 ? c[r, what, k] / c[r, "floor", k] : 0)
        }
        mc = median(cpu[r, what])
        printf "| %d | %s | %.2f | %.2f | %.0f | %.2f | %.2f | %s |\n", r, label[what],
          median(wall[r, what]), mc, median(peak[r, what]) / 1024, median(rw), median(rc),
          (mc > 0 ? sprintf("%.0f", r / mc) : "-")
      }
    }
  }' "$results"
