#!/usr/bin/env bash
# Runs the living-world census over many seeds, an idle player and one who dies, and tells when
# covenants fell: each run's falls, then the falls by half game hour over the whole sweep. The
# census holds that no covenant falls in the first two game hours; one seed in ./check cannot show
# how often another seed breaks that.
#
#   tools/census-sweep.sh [first seed] [seeds] [game minutes] [jobs]
#
# Defaults: seeds 1..40, 150 game minutes, three runs at a time; each seed runs with the player idle
# and with the player dying three times. EMBERLODE_CENSUS_SWEEP_DEATHS lists the deaths to run
# ("0 3" unless set). Needs build/check's play_tests and game folder (or the game folder
# EMBERLODE_CENSUS_SWEEP_GAME names, to weigh a change to the records without a rebuild); the runs'
# outputs are kept in build/check/census-sweep/, or the folder EMBERLODE_CENSUS_SWEEP_OUT names.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
first="${1:-1}"
seeds="${2:-40}"
minutes="${3:-150}"
jobs="${4:-3}"
deathsList="${EMBERLODE_CENSUS_SWEEP_DEATHS:-0 3}"
tests="$root/build/check/tests/play_tests"
game="${EMBERLODE_CENSUS_SWEEP_GAME:-$root/build/check/game}"
out="${EMBERLODE_CENSUS_SWEEP_OUT:-$root/build/check/census-sweep}"

if [[ ! -x "$tests" || ! -d "$game" ]]; then
    echo "census-sweep: build play_tests and the game folder first (build/check)" >&2
    exit 1
fi
mkdir -p "$out"
rm -f "$out"/run-*.txt

runs=()
for ((seed = first; seed < first + seeds; ++seed)); do
    for deaths in $deathsList; do
        runs+=("$seed $deaths")
    done
done

runOne() {
    local seed="$1" deaths="$2"
    EMBERLODE_CENSUS_SEED="$seed" EMBERLODE_CENSUS_MINUTES="$minutes" EMBERLODE_CENSUS_PLAYER_DEATHS="$deaths" \
        EMBERLODE_GAME_DIR="$game" SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null \
        "$tests" --gtest_filter='LivingWorldCensus.Every*' >"$out/run-$seed-$deaths.txt" 2>&1 || true
}
export -f runOne
export tests game out minutes

printf '%s\n' "${runs[@]}" | xargs -P "$jobs" -L 1 bash -c 'runOne $0 $1'

# Each fall the census printed: "minute <m>  <name>[ (the player's)], felled by <who>".
echo "Census sweep: seeds $first..$((first + seeds - 1)), $minutes game minutes, deaths: $deathsList"
for file in "$out"/run-*.txt; do
    name="$(basename "$file" .txt)"
    grep -E '^    minute +[0-9.]+  .*, felled by ' "$file" | sed "s/^   /$name/" || true
done | sort -t' ' -k1,1V | tee "$out/falls.txt"
awk -v minutes="$minutes" '
    { m = $3 + 0; bucket = int(m / 30); count[bucket]++; if (m < 120) early++; total++ }
    END {
        printf "Falls by half game hour:";
        for (b = 0; b * 30 < minutes; ++b) printf " %d-%d: %d;", b * 30, b * 30 + 30, count[b] + 0;
        printf "\nFalls in the first two game hours: %d of %d\n", early + 0, total + 0;
    }' "$out/falls.txt"
# The raids, and those that brought the raided home under a quarter, the falls and the near ones.
cat "$out"/run-*.txt | awk '
    /^  Raids by party size:/ {
        for (i = 1; i <= NF; ++i) {
            if ($i ~ /^[0-9]+:$/) raids += $(i + 1) + 0;
            if ($i == "quarter" && $(i - 1) == "a") { under += $(i + 1) + 0 }
        }
    }
    END { printf "Raids: %d; raids that brought the raided home under a quarter: %d\n", raids, under }'
# A run with no raid at all fails the census's raid rows.
echo "Runs without a raid: $(grep -L '^  Raids by party size: [0-9]' "$out"/run-*.txt | xargs -r -n 1 basename | tr '\n' ' ')"
echo "Runs: $(ls "$out"/run-*.txt | wc -l); runs whose census failed: $(grep -l '^\[  FAILED  \]' "$out"/run-*.txt | wc -l)"
