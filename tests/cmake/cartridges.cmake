# The machine-level cartridge table (tests/core/cartridges_test.cpp): golden pictures read
# with libpng, and third-party cartridges found in the test data folder (CMake variable
# SMS_TESTDATA_DIR; the environment variable of the same name, when set at configure time,
# takes precedence). Rows whose cartridge is absent report themselves skipped.
find_package(PNG REQUIRED)
if(DEFINED ENV{SMS_TESTDATA_DIR})
  set(SMS_CARTRIDGE_DATA "$ENV{SMS_TESTDATA_DIR}/cartridges")
else()
  set(SMS_CARTRIDGE_DATA "${SMS_TESTDATA_DIR}/cartridges")
endif()
if(TARGET core_tests)
  target_link_libraries(core_tests PRIVATE PNG::PNG)
  target_compile_definitions(core_tests PRIVATE SMS_CARTRIDGE_DATA="${SMS_CARTRIDGE_DATA}")
endif()
