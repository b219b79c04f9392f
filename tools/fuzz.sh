#!/usr/bin/env bash
# Fuzzing with libFuzzer (clang-14, AddressSanitizer and UndefinedBehaviorSanitizer).
#   tools/fuzz.sh TARGET SECONDS   builds the target into build-fuzz/ and fuzzes it for SECONDS, from its seed
#                                  corpus (tests/fuzz/TARGET/corpus) and what earlier runs found (build-fuzz/corpus)
#   tools/fuzz.sh tout SECONDS     every target in turn: its seed corpus, then SECONDS of mutation (CI). Built
#                                  into build-fuzz-court/, linking the engine library of build/ when it exists
#                                  (no second compile of the engine; no coverage feedback inside it)
# Targets: http, projet, meteo, catalogue, pdf, devtools. A finding stops the run with a non-zero status and
# leaves its input in build-fuzz/trouvailles/; fix the reader and add the input to the seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
CIBLES=(http projet meteo catalogue pdf devtools)
cible=${1:?"cible : ${CIBLES[*]} ou tout"}
secondes=${2:?"durée en secondes"}
SORTIE=${TESSARO_FUZZ_BUILD:-build-fuzz}

# Longest input and slowest input allowed per target (a slower input is reported as a hang).
declare -A LONGUEUR=([http]=20000 [projet]=65536 [meteo]=65536 [catalogue]=65536 [pdf]=65536 [devtools]=16384)
declare -A DELAI=([http]=1 [projet]=10 [meteo]=2 [catalogue]=2 [pdf]=2 [devtools]=2)

construire() {
  command -v clang++-14 >/dev/null || tools/setup.sh
  cmake -S tests/fuzz -B "$SORTIE" -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE= "-DTESSARO_FUZZ_COEUR=$COEUR" >/dev/null
  cmake --build "$SORTIE" -j"$(nproc)" --target "${@/#/fuzz_}"
}

fuzzer() {
  local c=$1 duree=$2
  local trouve="$SORTIE/corpus/$c" dict=()
  mkdir -p "$trouve" "$SORTIE/trouvailles"
  [[ -f tests/fuzz/$c/mots.dict ]] && dict=(-dict="tests/fuzz/$c/mots.dict")
  echo "== fuzz_$c : ${duree} s"
  "$SORTIE/fuzz_$c" "${dict[@]}" -max_total_time="$duree" -timeout="${DELAI[$c]}" -max_len="${LONGUEUR[$c]}" \
    -rss_limit_mb=2560 -print_final_stats=1 -artifact_prefix="$SORTIE/trouvailles/$c-" \
    "$trouve" "tests/fuzz/$c/corpus"
}

COEUR=""
if [[ $cible == tout ]]; then
  SORTIE="$SORTIE-court"
  [[ -f build/core/libtessaro_core.a ]] && COEUR="$PWD/build/core/libtessaro_core.a"
  construire "${CIBLES[@]}"
  for c in "${CIBLES[@]}"; do fuzzer "$c" "$secondes"; done
else
  construire "$cible"
  fuzzer "$cible" "$secondes"
fi
