# End-to-end: a cartridge named *.gg on the command line runs as a Game Gear, and a headless
# --screenshot holds its 160 x 144 window, pixel for pixel the golden picture that
# tests/core/cartridges_test.cpp checks the machine against.
if(SMS_PASMO)
  add_test(NAME gg_headless_screenshot
           COMMAND ${CMAKE_COMMAND} -DSMSEMU=$<TARGET_FILE:smsemu>
                   -DROM=${CMAKE_BINARY_DIR}/roms/gg_window.sms
                   -DGOLDEN=${CMAKE_CURRENT_SOURCE_DIR}/vdp_golden/cart_gg_window.png
                   -DOUT=${CMAKE_CURRENT_BINARY_DIR}/gg_out
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/scripts/gg_headless.cmake)
  set_tests_properties(gg_headless_screenshot PROPERTIES LABELS demo TIMEOUT 60)
endif()
