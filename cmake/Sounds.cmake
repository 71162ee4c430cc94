# The sound files are not kept with the sources: they are made once, into "Sounds" beside the
# program (the executable's folder is the application directory when VANTREL_HOME is not set).
function(vantrel_sounds target)
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/Sounds")
  set(outputs "")
  foreach(name BeepLapImprove BeepLapNotImprove BeepLapInvalid BeepFinalStart BeepRaceTimeUp BeepCarFinished
               BeepCountdown BeepCarStart StartOrder RaceWarningBeep RaceWarningSecs RaceWarningMins RaceOver
               FinishOrder Improvements NoImprovements RunningOrder Minutes OverallFinalPositions)
    list(APPEND outputs "${dir}/${name}.wav")
  endforeach()
  foreach(number RANGE 1 20)
    string(LENGTH "${number}" digits)
    if(digits EQUAL 1)
      set(number "0${number}")
    endif()
    list(APPEND outputs "${dir}/${number}.wav" "${dir}/${number}s.wav")
  endforeach()
  set(script "${PROJECT_SOURCE_DIR}/cmake/GenerateSounds.sh")
  add_custom_command(OUTPUT ${outputs}
    COMMAND "${script}" "${dir}"
    DEPENDS "${script}"
    COMMENT "Making the sound files with espeak-ng and sox"
    VERBATIM)
  add_custom_target(${target}_sounds ALL DEPENDS ${outputs})
  add_dependencies(${target} ${target}_sounds)
endfunction()
