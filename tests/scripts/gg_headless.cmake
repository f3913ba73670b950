# Runs the Game Gear window cartridge, copied to a *.gg name, headless for four frames and
# compares the screenshot with the golden picture byte for byte (both written by libpng from
# the same pixels with the same settings).
file(MAKE_DIRECTORY ${OUT})
file(COPY_FILE ${ROM} ${OUT}/gg_window.gg)
file(REMOVE ${OUT}/shot.png)
execute_process(COMMAND ${SMSEMU} --headless --frames 4 --screenshot ${OUT}/shot.png
                        ${OUT}/gg_window.gg
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "smsemu exited with ${result}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/shot.png ${GOLDEN}
                RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "${OUT}/shot.png differs from ${GOLDEN}")
endif()
