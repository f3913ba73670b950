# z80_bench: emulated Z80 cycles per host second on the flat CP/M bus -- a fixed mix of
# unprefixed instructions run a scanline at a time as the console runs them, and the opening
# stretch of zexdoc, which exercises every instruction group (skipped without the file).
find_package(benchmark REQUIRED)
add_executable(z80_bench ${CMAKE_CURRENT_SOURCE_DIR}/z80_bench.cpp)
target_link_libraries(z80_bench PRIVATE sms_cpm benchmark::benchmark)
if(DEFINED ENV{SMS_TESTDATA_DIR})
  set(SMS_Z80_BENCH_DATA "$ENV{SMS_TESTDATA_DIR}/z80")
else()
  set(SMS_Z80_BENCH_DATA "${SMS_TESTDATA_DIR}/z80")
endif()
target_compile_definitions(z80_bench PRIVATE SMS_ZEXDOC="${SMS_Z80_BENCH_DATA}/zexdoc.com")
