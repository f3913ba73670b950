# machine_bench: whole-machine frames per second on the CPU-busy test cartridge, and the same
# cartridge on the CPU alone, so the run loop's own cost shows as the difference.
find_package(benchmark REQUIRED)
add_executable(machine_bench ${CMAKE_CURRENT_SOURCE_DIR}/machine_run.cpp)
target_link_libraries(machine_bench PRIVATE sms_core benchmark::benchmark)
target_compile_definitions(machine_bench PRIVATE
  SMS_BUSY_ROM="${CMAKE_BINARY_DIR}/roms/busy.sms")
if(TARGET test_roms)
  add_dependencies(machine_bench test_roms)
endif()
