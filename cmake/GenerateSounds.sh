#!/usr/bin/env bash
# Makes the program's sound files in the folder given: the beeps with sox, the spoken numbers and
# phrases with espeak-ng, each saying what its name says. Runs the voices four at a time.
set -euo pipefail
out=$1
mkdir -p "$out"

beep() {  # name, then sox synth arguments
  local name=$1; shift
  sox -n -r 22050 -b 16 -c 1 "$out/$name" synth "$@" vol 0.7
}
beep BeepLapImprove.wav 0.08 sine 1200
beep BeepLapNotImprove.wav 0.15 sine 500
beep BeepLapInvalid.wav 0.35 square 180
beep BeepFinalStart.wav 1.0 sine 880
beep BeepRaceTimeUp.wav 0.3 sine 660 : synth 0.3 sine 440 : synth 0.5 sine 660
beep BeepCarFinished.wav 0.4 sine 600-1400
beep BeepCountdown.wav 0.2 sine 440
beep BeepCarStart.wav 0.3 sine 880
beep RaceWarningBeep.wav 0.2 sine 700 : synth 0.2 sine 900

speak() {  # "name<TAB>text"
  local name text
  IFS=$'\t' read -r name text <<<"$1"
  espeak-ng -w "$out/$name" "$text"
}
export -f speak
export out

numbers=(one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen
         sixteen seventeen eighteen nineteen twenty)
{
  for i in "${!numbers[@]}"; do
    n=$(printf '%02d' $((i + 1)))
    # The first form is said as in a list, the second as the end of a sentence.
    printf '%s.wav\t%s,\n' "$n" "${numbers[$i]}"
    printf '%ss.wav\t%s.\n' "$n" "${numbers[$i]}"
  done
  printf '%s\t%s\n' \
    StartOrder.wav "The start order is" \
    RaceWarningSecs.wav "Thirty seconds to race" \
    RaceWarningMins.wav "minutes to race" \
    RaceOver.wav "The race is over" \
    FinishOrder.wav "The finishing order is" \
    Improvements.wav "Improvements by" \
    NoImprovements.wav "No improvements" \
    RunningOrder.wav "Running order after" \
    Minutes.wav "minutes" \
    OverallFinalPositions.wav "Overall final positions"
} | xargs -d '\n' -P 4 -n 1 bash -c 'speak "$1"' _
