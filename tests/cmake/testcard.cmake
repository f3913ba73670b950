# The test card cartridge (tests/roms/testcard.asm) run headless, its last frame compared
# pixel for pixel with tests/vdp_golden/testcard.png. On a mismatch the frame and a picture
# of the differences stay in the build folder; SMS_UPDATE_GOLDEN=1 makes the frame the new
# golden (look at it first). The same file, run with cmake -P, is the test's script.

if(CMAKE_SCRIPT_MODE_FILE)
  # Script mode: -D SMSEMU=... -D ROM=... -D GOLDEN=... -D OUT_DIR=... -D FRAMES=...
  find_program(SMS_COMPARE compare)
  if(NOT SMS_COMPARE)
    message("SKIPPED: ImageMagick's compare is not installed (Debian package imagemagick)")
    return()
  endif()
  if(NOT EXISTS "${ROM}")
    message(FATAL_ERROR "no test card cartridge at ${ROM} (assembled by the test_roms target; needs pasmo)")
  endif()
  file(MAKE_DIRECTORY "${OUT_DIR}")
  set(got "${OUT_DIR}/testcard.png")
  set(diff "${OUT_DIR}/testcard_diff.png")
  file(REMOVE "${got}" "${diff}")
  execute_process(COMMAND "${SMSEMU}" --headless --frames ${FRAMES} --screenshot "${got}" "${ROM}"
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT EXISTS "${got}")
    message(FATAL_ERROR "smsemu failed (${rc}) or wrote no screenshot to ${got}")
  endif()
  if(DEFINED ENV{SMS_UPDATE_GOLDEN})
    execute_process(COMMAND ${CMAKE_COMMAND} -E copy "${got}" "${GOLDEN}")
    message("golden picture rewritten: ${GOLDEN}")
  endif()
  execute_process(COMMAND "${SMS_COMPARE}" -metric AE "${GOLDEN}" "${got}" "${diff}"
                  RESULT_VARIABLE rc ERROR_VARIABLE differing)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${differing} pixels differ from ${GOLDEN} (compare exit ${rc}); "
                        "the frame is ${got}, the differences ${diff}")
  endif()
  file(REMOVE "${diff}")
  message("test card matches ${GOLDEN}")
  return()
endif()

# The VDP unit tests read their golden pictures with libpng.
find_package(PNG REQUIRED)
if(TARGET vdp_tests)
  target_link_libraries(vdp_tests PRIVATE PNG::PNG)
endif()

add_test(NAME testcard
         COMMAND ${CMAKE_COMMAND}
                 -D SMSEMU=$<TARGET_FILE:smsemu>
                 -D ROM=${CMAKE_BINARY_DIR}/roms/testcard.sms
                 -D GOLDEN=${CMAKE_CURRENT_SOURCE_DIR}/vdp_golden/testcard.png
                 -D OUT_DIR=${CMAKE_CURRENT_BINARY_DIR}/testcard_out
                 -D FRAMES=10
                 -P ${CMAKE_CURRENT_LIST_FILE})
set_tests_properties(testcard PROPERTIES LABELS vdp TIMEOUT 60 SKIP_REGULAR_EXPRESSION "SKIPPED:")
