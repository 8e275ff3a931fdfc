# Shared by the ratio scripts of bench/: side-by-side timing of one of our programs and the peer
# tool a user would pick instead, and the table row that reports it. Sourced, not run.
#
# The two commands run alternately RUNS times (default 5) so that both see the same load; the
# best time of each counts. A row: work, our time, the peer's time, the ratio ours / peer,
# both throughputs in MB/s of the text, our peak memory, the goal and whether it is met.

RUNS=${RUNS:-5}
export LC_ALL=C

# The build folder: $QUIRN_BUILD, else build-bench beside bench/.
bench_build() {
  local top
  top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  echo "${QUIRN_BUILD:-$top/build-bench}"
}

# seconds <command...>: the wall time of one run, output discarded by the command itself.
seconds() {
  local start=$EPOCHREALTIME
  "$@"
  awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.6f", b - a }'
}

# peak_kb <command...>: the peak resident memory of one run.
peak_kb() {
  local file
  file=$(mktemp)
  /usr/bin/time -f %M -o "$file" "$@" > /dev/null
  cat "$file"
  rm -f "$file"
}

# side_by_side <ours-function> <peer-function>: sets best_ours and best_peer.
side_by_side() {
  best_ours="" best_peer=""
  local i t
  for ((i = 0; i < RUNS; i++)); do
    t=$(seconds "$1")
    if [ -z "$best_ours" ] || awk -v a="$t" -v b="$best_ours" 'BEGIN { exit !(a < b) }'; then best_ours=$t; fi
    t=$(seconds "$2")
    if [ -z "$best_peer" ] || awk -v a="$t" -v b="$best_peer" 'BEGIN { exit !(a < b) }'; then best_peer=$t; fi
  done
}

table_header() {
  printf '%-56s %9s %9s %7s %9s %9s %9s %6s %s\n' work "ours s" "peer s" ratio "ours MB/s" \
    "peer MB/s" "peak KB" goal met
}

# table_row <work> <text bytes> <ours s> <peer s> <peak KB> <goal ratio>; fails when missed.
# A goal of - reports the row without one.
table_row() {
  awk -v w="$1" -v b="$2" -v o="$3" -v p="$4" -v k="$5" -v g="$6" 'BEGIN {
    r = o / p; mb = b / 1048576
    if (g == "-") {
      printf "%-56s %9.4f %9.4f %7.3f %9.1f %9.1f %9d %6s %s\n", w, o, p, r, mb / o, mb / p, k, "-", "-"
      exit 0
    }
    printf "%-56s %9.4f %9.4f %7.3f %9.1f %9.1f %9d %6s %s\n", w, o, p, r, mb / o, mb / p, k, "<=" g, (r <= g ? "yes" : "NO")
    exit r <= g ? 0 : 1 }'
}

# Default corpora, built once per build folder from the machine's own documentation.
default_corpus() {
  local kind=$1 size=$2 dir
  dir="$(bench_build)/corpus"
  mkdir -p "$dir"
  local file="$dir/$kind-$size.txt"
  if [ ! -s "$file" ]; then
    "$(dirname "${BASH_SOURCE[0]}")/doc_corpus.sh" "$kind" "$size" "$file.tmp" && mv "$file.tmp" "$file"
  fi
  echo "$file"
}

# Prints the header unless called with --row by the table of scripts/bench.sh.
maybe_header() {
  if [ "${1:-}" != --row ]; then table_header; fi
}
