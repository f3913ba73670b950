# The player's window on a virtual X server (tests/scripts/player_window.sh): scale, resize
# and letterbox, fullscreen keys, save-state keys, fast-forward and the screenshot key.
if(SMS_WITH_SDL)
  find_program(SMS_PLAYER_XVFB_RUN xvfb-run)
  add_test(NAME player_window
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/player_window.sh
                   "${SMS_PLAYER_XVFB_RUN}" $<TARGET_FILE:smsemu>
                   ${CMAKE_BINARY_DIR}/roms/player_latch.sms ${CMAKE_BINARY_DIR}/demo.sms
                   ${CMAKE_CURRENT_BINARY_DIR}/player_window)
  set_tests_properties(player_window PROPERTIES LABELS window TIMEOUT 180
    RESOURCE_LOCK x_server SKIP_RETURN_CODE 77 ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()
