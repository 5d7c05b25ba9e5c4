#!/usr/bin/env bash
# Runs the living-world census over many seeds, an idle player and one who dies, and tells when
# covenants fell: each run's falls, then the falls by game hour over the whole sweep, and the raids
# that brought a home under a half. The census holds that no covenant falls in the first two game
# hours; one seed in ./check cannot show how often another seed breaks that.
#
#   tools/census-sweep.sh [first seed] [seeds] [game minutes] [jobs]
#
# Defaults: seeds 1..40, 150 game minutes, three runs at a time; each seed runs with the player idle
# and with the player dying three times. EMBERLODE_CENSUS_SWEEP_DEATHS lists the deaths to run
# ("0 3" unless set). Needs build/check's play_tests and game folder (or the game folder
# EMBERLODE_CENSUS_SWEEP_GAME names, to weigh a change to the records without a rebuild); the runs'
# outputs are kept in build/check/census-sweep/, or the folder EMBERLODE_CENSUS_SWEEP_OUT names.
#
#   tools/census-sweep.sh summary [game minutes]
#
# tells the same of the runs already in that folder: a sweep stopped half way, or one kept from
# before.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="${EMBERLODE_CENSUS_SWEEP_OUT:-$root/build/check/census-sweep}"

summarise() {
    local minutes="$1"
    # Each fall the census printed: "minute <m>  <name>[ (the player's)], felled by <who>[ (the
    # player's)]".
    for file in "$out"/run-*.txt; do
        name="$(basename "$file" .txt)"
        grep -E '^    minute +[0-9.]+  .*, felled by ' "$file" | sed "s/^   /$name/" || true
    done | sort -t' ' -k1,1V | tee "$out/falls.txt"
    # The falls by game hour: rivals felled by rivals, rivals felled by the monsters or by the
    # player's covenant, and the player's own home, which nobody guards.
    awk -v minutes="$minutes" '
        {
            m = $3 + 0; hour = int(m / 60); total++; if (m < 120) early++;
            by = $0; sub(/.*, felled by /, "", by);
            fallen = $0; sub(/, felled by .*/, "", fallen);
            if (fallen ~ /\(the player.s\)$/) { own[hour]++; owns++ }
            else if (by == "the monsters" || by ~ /\(the player.s\)$/) { other[hour]++; others++; runs[$1] = 1 }
            else { rival[hour]++; rivals++; runs[$1] = 1 }
        }
        END {
            printf "Falls by game hour (rivals felled by rivals / rivals felled otherwise / the player\047s home):";
            for (h = 0; h * 60 < minutes; ++h) printf " %d: %d/%d/%d;", h + 1, rival[h] + 0, other[h] + 0, own[h] + 0;
            n = 0; for (r in runs) n++;
            printf "\nRivals felled by rivals: %d, otherwise: %d; runs in which a rival fell: %d;", rivals + 0, others + 0, n;
            printf " runs in which the player\047s home fell: %d\n", owns + 0;
            printf "Falls in the first two game hours: %d of %d\n", early + 0, total + 0;
        }' "$out/falls.txt"
    # The raids by the game hour they began in, and those that brought the raided home under a half
    # and under a quarter, the player's home apart from the rivals'.
    cat "$out"/run-*.txt | awk -v minutes="$minutes" '
        /^  Raids by party size:/ {
            listing = 1;
            for (i = 1; i <= NF; ++i)
                if ($i ~ /^[0-9]+:$/) raids += $(i + 1) + 0;
            next;
        }
        /^  Raids begun by game hour:/ {
            for (i = 1; i <= NF; ++i)
                if ($i ~ /^[0-9]+:$/) byHour[$i + 0] += $(i + 1) + 0;
            next;
        }
        listing && /^    [^ ]/ { players = $0 ~ /\(the player.s\)$/; next }
        listing && /^      raided at minute/ {
            low = $0; sub(/.*at its lowest /, "", low); low = low + 0;
            if (players) { ownHalf++; if (low < 25) ownQuarter++ }
            else { rivalHalf++; if (low < 25) rivalQuarter++ }
            next;
        }
        { listing = 0 }
        END {
            printf "Raids: %d; begun by game hour:", raids;
            for (h = 1; (h - 1) * 60 < minutes; ++h) printf " %d: %d;", h, byHour[h] + 0;
            printf "\nRaids that brought the raided home under a half: %d on rivals\047 homes (under a quarter %d),", rivalHalf + 0, rivalQuarter + 0;
            printf " %d on the player\047s (under a quarter %d)\n", ownHalf + 0, ownQuarter + 0;
        }'
    # A run with no raid at all fails the census's raid rows.
    # A run still going, or stopped before its end, has told nothing yet: it is counted apart.
    local ended
    ended="$(grep -l '^\[  \(PASSED\|FAILED\)  \]' "$out"/run-*.txt || true)"
    echo "Runs without a raid: $(echo "$ended" | xargs -r grep -L '^  Raids by party size: [0-9]' | xargs -r -n 1 basename | tr '\n' ' ')"
    echo "Runs: $(echo "$ended" | grep -c . || true), and $(( $(ls "$out"/run-*.txt | wc -l) - $(echo "$ended" | grep -c . || true) )) not ended; runs whose census failed: $(grep -l '^\[  FAILED  \]' "$out"/run-*.txt | wc -l)"
}

if [[ "${1:-}" == summary ]]; then
    summarise "${2:-150}"
    exit 0
fi

first="${1:-1}"
seeds="${2:-40}"
minutes="${3:-150}"
jobs="${4:-3}"
deathsList="${EMBERLODE_CENSUS_SWEEP_DEATHS:-0 3}"
tests="$root/build/check/tests/play_tests"
game="${EMBERLODE_CENSUS_SWEEP_GAME:-$root/build/check/game}"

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

echo "Census sweep: seeds $first..$((first + seeds - 1)), $minutes game minutes, deaths: $deathsList"
summarise "$minutes"
