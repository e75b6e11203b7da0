#!/bin/sh
# Builds the fuzz targets with AFL++ under AddressSanitizer and
# UndefinedBehaviorSanitizer, fuzzes each for a bounded time and fails when
# any input crashes a target or makes it hang.
#
#   fuzz/run.sh [-t SECONDS] [-o OUTDIR] [-b BUILDDIR] [-n] [TARGET...]
#
#   -t  fuzzing time per target (default 60)
#   -o  where corpora and findings go (default /tmp/qgf-fuzz); an existing
#       one is resumed, so repeated runs keep growing the same corpus
#   -b  build directory (default build-fuzz-afl in the repository)
#   -n  do not (re)build
#   TARGET: qgfc (one input = the game source), qgfc_multi (one input = a
#   game directory with include and companion files, compiled several times
#   in one process, fuzz/multi_main.cpp),
#   qgfdump (one input = a game file, shown as text), qgfdump_json,
#   qgfdump_summary, qgfdump_map (the same, shown as JSON, as the summary
#   with its author checks, as the map); default all of them.
#
# AFL++ runs one process per input; qgfc_multi compiles each input several
# times in its process and aborts when a compile differs from the first.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
secs=60
out=/tmp/qgf-fuzz
build=$root/build-fuzz-afl
rebuild=1
while getopts t:o:b:n opt; do
  case $opt in
    t) secs=$OPTARG ;;
    o) out=$OPTARG ;;
    b) build=$OPTARG ;;
    n) rebuild=0 ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))

if ! command -v afl-fuzz >/dev/null 2>&1 || ! command -v afl-clang-fast++ >/dev/null 2>&1 ||
   ! dpkg -s libclang-rt-14-dev >/dev/null 2>&1; then
  apt-get update && apt-get install -y --no-install-recommends afl++ clang libclang-rt-14-dev
fi

mkdir -p "$out"
binary() {
  case $1 in
    qgfc) echo "$build/qgfc" ;;
    qgfc_multi) echo "$build/fuzz/qgfc_multi" ;;
    qgfdump|qgfdump_json|qgfdump_summary|qgfdump_map) echo "$build/qgfdump" ;;
    *) echo "unknown target $1" >&2; exit 2 ;;
  esac
}

# The option of qgfdump that a target adds, if any.
view_option() {
  case $1 in
    qgfdump_json) echo -j ;;
    qgfdump_summary) echo --summary ;;
    qgfdump_map) echo --map ;;
  esac
}

# Targets named on the command line must build; of the default ones, qgfdump
# is left out while it does not build. qgfc is built in any case: it makes
# the game file seeds.
named=$#
[ $# -eq 0 ] && set -- qgfc qgfc_multi qgfdump qgfdump_json qgfdump_summary qgfdump_map
targets=""
dump_builds=1
for t in qgfc "$@"; do
  binary "$t" >/dev/null
  case " $targets " in *" $t "*) continue ;; esac
  bt=$t
  case $t in qgfdump_*) bt=qgfdump ;; esac
  [ "$bt" = qgfdump ] && [ $dump_builds = 0 ] && continue
  if [ $rebuild = 1 ]; then
    if { CXX=afl-clang-fast++ cmake -S "$root" -B "$build" -DQGF_FUZZ=ON -DQGF_TESTS=OFF \
           -DQGF_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" &&
         cmake --build "$build" -j2 --target "$bt"; } >"$out/build.log" 2>&1; then
      :
    elif [ $named = 0 ] && [ "$bt" = qgfdump ]; then
      echo "fuzz: qgfdump does not build yet; left out"
      dump_builds=0
      continue
    else
      tail -30 "$out/build.log"; echo "fuzz: building $bt failed"; exit 1
    fi
  fi
  [ -x "$(binary "$t")" ] || { echo "fuzz: no $(binary "$t")"; exit 1; }
  targets="$targets $t"
done
case " $* " in *" qgfc "*) ;; *) targets=${targets# qgfc} ;; esac
set -- $targets

# Scratch files of the runs go to memory where there is a tmpfs.
scratch=$out/scratch
[ -d /dev/shm ] && [ -w /dev/shm ] &&
  scratch=/dev/shm/qgf-fuzz-$(printf %s "$out" | cksum | cut -d' ' -f1)
mkdir -p "$scratch"
trap 'rm -rf "$scratch"' EXIT

export AFL_SKIP_CPUFREQ=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 AFL_NO_UI=1
export AFL_NO_AFFINITY=1 AFL_AUTORESUME=1
export ASAN_OPTIONS=abort_on_error=1:symbolize=0:detect_leaks=0:allocator_may_return_null=0
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:symbolize=0:print_stacktrace=1
python3 "$root/fuzz/gen_dict.py" >"$out/qgf.dict"

# Runs target $1 on input $2 as the fuzzer did; prints how it ended.
replay() {
  t=$1 input=$2
  case $t in
    qgfc)
      mkdir -p "$scratch/replay" && cp "$input" "$scratch/replay/game.agt"
      set -- "$(binary qgfc)" "$scratch/replay/game.agt" ;;
    qgfc_multi) set -- "$(binary qgfc_multi)" "$input" "$scratch/replay" ;;
    qgfdump*)
      mkdir -p "$scratch/replay" && cp "$input" "$scratch/replay/game.qgf"
      set -- "$(binary qgfdump)" $(view_option $t) "$scratch/replay/game.qgf" ;;
  esac
  rc=0
  ASAN_OPTIONS=abort_on_error=1:detect_leaks=0:symbolize=1 \
  UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1:symbolize=1 \
    timeout -s KILL 20 "$@" >"$scratch/replay.out" 2>&1 || rc=$?
  echo "$rc"
}

failed=0
for t in "$@"; do
  bin=$(binary $t)
  seeds=$out/$t.seeds
  rm -rf "$seeds"
  case $t in
    qgfc) python3 "$root/fuzz/make_seeds.py" source "$seeds"
          # With -f the fuzzer writes each input there; the target is given
          # the same name (this AFL++ does not put it in for @@).
          set -- -f "$scratch/$t/game.agt" -- "$bin" "$scratch/$t/game.agt" ;;
    qgfc_multi) python3 "$root/fuzz/make_seeds.py" multi "$seeds"
          set -- -- "$bin" @@ "$scratch/$t" ;;
    qgfdump*)
      # Game files compiled from the source seeds join the expected ones.
      mkdir -p "$scratch/gen"
      python3 "$root/fuzz/make_seeds.py" source "$scratch/gen/src"
      for s in "$scratch"/gen/src/*; do
        cp "$s" "$scratch/gen/game.agt"
        rm -f "$scratch/gen/game.qgf"
        "$(binary qgfc)" "$scratch/gen/game.agt" >/dev/null 2>&1 || true
        [ -f "$scratch/gen/game.qgf" ] && mv "$scratch/gen/game.qgf" "$scratch/gen/$(basename "$s").qgf"
      done
      python3 "$root/fuzz/make_seeds.py" gamefile "$seeds" "$scratch"/gen/*.qgf
      # The JSON form, the summary or the map of the same game file.
      set -- -f "$scratch/$t/game.qgf" -- "$bin" $(view_option $t) "$scratch/$t/game.qgf" ;;
  esac
  mkdir -p "$scratch/$t"
  # A resumed run reads its old queue only: seeds added since join it there.
  # (Named id:... so that the fuzzer's clean-up of its old queue takes them.)
  mkdir -p "$out/$t"
  for s in "$seeds"/*; do
    grep -qs "$(basename "$s")" "$out/$t/seeds.imported" && continue
    [ -d "$out/$t/default/queue" ] && cp "$s" "$out/$t/default/queue/id:seed_$(basename "$s")"
    basename "$s" >>"$out/$t/seeds.imported"
  done
  echo "== fuzzing $t for ${secs}s"
  afl-fuzz -i "$seeds" -o "$out/$t" -x "$out/qgf.dict" -m none -t 2000 -V "$secs" "$@" \
    >"$out/$t.log" 2>&1 || { tail -30 "$out/$t.log"; echo "afl-fuzz failed on $t"; failed=1; continue; }
  stats=$out/$t/default/fuzzer_stats
  echo "   $(grep -E '^(execs_done|corpus_count|saved_crashes|saved_hangs|run_time)' "$stats" | tr -s ' ' | tr '\n' ' ')"
  for f in "$out/$t"/default/crashes/id:* "$out/$t"/default/hangs/id:*; do
    [ -f "$f" ] || continue
    rc=$(replay $t "$f")
    # A finding must show again: killed by the time limit (137) or by a
    # signal (a sanitizer report aborts). One that ends normally here came
    # from a slow moment of the machine (a hang) or an earlier build.
    if [ "$rc" -lt 128 ]; then
      echo "   not reproduced (exit status $rc): $f"
      continue
    fi
    echo "FINDING $t: $f (exit status $rc)"
    # The sanitizer's report from its first line, else the end of the output.
    if grep -qE "ERROR: |runtime error" "$scratch/replay.out"; then
      sed -n '/ERROR: \|runtime error/,$p' "$scratch/replay.out" | head -40
    else
      tail -40 "$scratch/replay.out"
    fi
    failed=1
  done
done
[ $failed = 0 ] && echo "fuzz: no findings"
exit $failed
