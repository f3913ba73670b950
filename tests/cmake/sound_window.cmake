# The sound through SDL's audio device in the real window (label "window"): the demo's tune
# captured by SDL's "disk" audio driver, and silence while a message box is open
# (tests/scripts/sound_window.sh), measured by audio_probe.
add_executable(audio_probe ${CMAKE_CURRENT_SOURCE_DIR}/support/audio_probe.cpp)
target_link_libraries(audio_probe PRIVATE sms_sound)

if(SMS_WITH_SDL)
  find_program(SMS_XVFB_RUN xvfb-run)
  add_test(NAME sound_window
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/sound_window.sh
                   ${SMS_XVFB_RUN} $<TARGET_FILE:smsemu> ${CMAKE_BINARY_DIR}/demo.sms
                   ${CMAKE_BINARY_DIR}/roms/sound_box.sms $<TARGET_FILE:audio_probe>
                   ${CMAKE_CURRENT_BINARY_DIR}/sound_window_out)
  # As for the other window tests: SDL's system libraries keep memory until the process ends,
  # and one virtual X server at a time. The sound must keep up with the audio device's clock,
  # under the sanitizers too: two of ctest's slots, so that one other test at most runs beside.
  set_tests_properties(sound_window PROPERTIES LABELS window TIMEOUT 180 SKIP_RETURN_CODE 77
                                               RESOURCE_LOCK x_server PROCESSORS 2
                                               ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()
