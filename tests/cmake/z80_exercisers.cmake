# The Z80 exercisers as ctest tests, run by cpm-run from the folder of third-party test
# programs (CMake variable SMS_TESTDATA_DIR; the environment variable of the same name, when
# set at configure time, takes precedence). Without the files a test reports itself skipped
# with the path it looked for. Each test fails on "ERROR", needs its closing line, and pins
# the total Z80 cycles and the hash of the printed text recorded from the first passing run,
# so a change of timing fails even when every CRC still matches.
if(DEFINED ENV{SMS_TESTDATA_DIR})
  set(SMS_Z80_TESTDATA "$ENV{SMS_TESTDATA_DIR}/z80")
else()
  set(SMS_Z80_TESTDATA "${SMS_TESTDATA_DIR}/z80")
endif()

add_test(NAME prelim
  COMMAND cpm-run --skip-missing --expect "Preliminary tests complete"
          --expect-cycles 8699 --expect-hash 12e9649063313a51
          ${SMS_Z80_TESTDATA}/prelim.com)
set_tests_properties(prelim PROPERTIES
  LABELS "z80;exerciser" SKIP_RETURN_CODE 77 FAIL_REGULAR_EXPRESSION "ERROR" TIMEOUT 120)

# About 46.7 billion Z80 cycles: seconds on an optimized build, a long while on a debug one.
add_test(NAME zexdoc
  COMMAND cpm-run --skip-missing --expect "Tests complete"
          --expect-cycles 46735379142 --expect-hash 45c8249eb782c5be
          ${SMS_Z80_TESTDATA}/zexdoc.com)
set_tests_properties(zexdoc PROPERTIES
  LABELS "z80;exerciser;long" SKIP_RETURN_CODE 77 FAIL_REGULAR_EXPRESSION "ERROR" TIMEOUT 1200)

# ZEXALL checks the undocumented flags too. The CPU as the silicon behaves passes every group;
# the specified CPU fails four (BIT n,(IX+d), BIT n,r/(HL), CPD(R) and CPI(R): their Y and X
# differ by design), and that result is pinned, ERROR lines and all, so that nobody mends the
# specified CPU by accident.
add_test(NAME zexall_hardware
  COMMAND cpm-run --hardware --skip-missing --expect "Tests complete"
          --expect-cycles 46734977142 --expect-hash 45c8249eb782c5be
          ${SMS_Z80_TESTDATA}/zexall.com)
set_tests_properties(zexall_hardware PROPERTIES
  LABELS "z80;exerciser;long" SKIP_RETURN_CODE 77 FAIL_REGULAR_EXPRESSION "ERROR" TIMEOUT 1200)
add_test(NAME zexall_specified
  COMMAND cpm-run --skip-missing --expect "Tests complete" --expect-errors 4
          --expect-cycles 46735401367 --expect-hash 267d81478cbadc33
          ${SMS_Z80_TESTDATA}/zexall.com)
set_tests_properties(zexall_specified PROPERTIES
  LABELS "z80;exerciser;long" SKIP_RETURN_CODE 77 TIMEOUT 1200)

# The CP/M harness's tests link the core compiled for its bus.
if(TARGET z80_tests)
  target_link_libraries(z80_tests PRIVATE sms_cpm)
endif()
