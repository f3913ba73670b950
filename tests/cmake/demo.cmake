# End-to-end tests of the demo cartridge (${CMAKE_BINARY_DIR}/demo.sms, built from demo/).
#
# Headless, label "demo": the picture after 100 frames, pixel for pixel against a golden PNG
# in tests/demo_golden/, without keys and with the arrows, Z and X held; each case also
# checks on the picture that the player moved or changed as the demo's help text says.
# Refresh the goldens, after looking at the new pictures, with
#   SMS_UPDATE_GOLDEN=1 ctest -R '^demo_' (from the build directory).
#
# Real window, label "window": tests/scripts/demo_window.sh under xvfb-run.

set(SMS_DEMO_ROM ${CMAKE_BINARY_DIR}/demo.sms)
set(SMS_DEMO_OUT ${CMAKE_CURRENT_BINARY_DIR}/demo_out)

foreach(case title right colour shape)
  add_test(NAME demo_${case}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/demo_headless.sh
                   $<TARGET_FILE:smsemu> ${SMS_DEMO_ROM} ${CMAKE_CURRENT_SOURCE_DIR}/demo_golden
                   ${SMS_DEMO_OUT} ${case})
  set_tests_properties(demo_${case} PROPERTIES LABELS demo TIMEOUT 120 SKIP_RETURN_CODE 77)
endforeach()

if(SMS_WITH_SDL)
  find_program(SMS_XVFB_RUN xvfb-run)
  add_test(NAME demo_window
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/demo_window.sh
                   ${SMS_XVFB_RUN} $<TARGET_FILE:smsemu> ${SMS_DEMO_ROM} ${SMS_DEMO_OUT})
  # In the sanitizer build the window's system libraries (SDL brings in D-Bus) keep memory
  # until the process ends, which the leak check at exit would report; the headless tests
  # keep the leak check on for everything of ours.
  set_tests_properties(demo_window PROPERTIES LABELS "window;demo" TIMEOUT 180
                                              SKIP_RETURN_CODE 77 RESOURCE_LOCK x_server
                                              ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()
