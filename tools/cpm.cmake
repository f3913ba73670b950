# sms_cpm: the CP/M harness's machine (tools/cpm_machine.h) with the Z80 core compiled for it.
add_library(sms_cpm STATIC ${CMAKE_CURRENT_SOURCE_DIR}/cpm_machine.cpp)
target_link_libraries(sms_cpm PUBLIC sms_z80)
sms_tuned(sms_cpm)

# cpm-run: runs a CP/M program (the Z80 exercisers) on the Z80 core over flat RAM. It lands at
# the top of the build folder, beside the emulator.
add_executable(cpm-run ${CMAKE_CURRENT_SOURCE_DIR}/cpm_run.cpp)
target_link_libraries(cpm-run PRIVATE sms_cpm)
set_target_properties(cpm-run PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
