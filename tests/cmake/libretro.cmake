# The libretro core (libretro/) through front ends.
#
# libretro_tests: a minimal front end (tests/libretro/frontend.h) loads build/smsemu_libretro.so
# with dlopen and runs the demo against the headless runner's golden pictures, states, input,
# cartridge RAM and bad content.
#
# libretro_retroarch, label "window": Debian's RetroArch under a virtual X server runs the core
# with a configuration of its own: the demo's screenshot against the golden picture, a second
# session going on from RetroArch's save state, a battery save across two sessions
# (tests/scripts/libretro_retroarch.sh).
if(NOT TARGET smsemu_libretro)
  add_test(NAME libretro COMMAND ${CMAKE_COMMAND} -E echo
           "skipped: no libretro core in this build (libretro.h: Debian package retroarch-dev)")
  set_tests_properties(libretro PROPERTIES SKIP_REGULAR_EXPRESSION "skipped:")
  return()
endif()

find_package(PNG REQUIRED)
file(GLOB SMS_TEST_libretro CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/libretro/*.cpp)
add_executable(libretro_tests ${SMS_TEST_libretro})
target_include_directories(libretro_tests PRIVATE ${SMS_LIBRETRO_INCLUDE_DIR})
target_link_libraries(libretro_tests PRIVATE GTest::gtest_main PNG::PNG ${CMAKE_DL_LIBS})
target_compile_definitions(libretro_tests PRIVATE
  SMS_SOURCE_DIR="${CMAKE_SOURCE_DIR}" SMS_BINARY_DIR="${CMAKE_BINARY_DIR}"
  SMS_LIBRETRO_CORE="$<TARGET_FILE:smsemu_libretro>")
add_dependencies(libretro_tests smsemu_libretro demo_cartridge test_roms)
sms_test_compile(libretro_tests)
sms_add_test_program(libretro_tests PROPERTIES LABELS libretro)

find_program(SMS_RETROARCH retroarch)
find_program(SMS_XVFB_RUN xvfb-run)
add_test(NAME libretro_retroarch
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/libretro_retroarch.sh
                 "${SMS_RETROARCH}" "${SMS_XVFB_RUN}" $<TARGET_FILE:smsemu_libretro>
                 $<TARGET_FILE:smsemu>
                 ${CMAKE_BINARY_DIR}/demo.sms ${CMAKE_BINARY_DIR}/roms/battery.sms
                 ${CMAKE_CURRENT_SOURCE_DIR}/demo_golden/title.png
                 ${CMAKE_CURRENT_BINARY_DIR}/libretro_retroarch)
set_tests_properties(libretro_retroarch PROPERTIES LABELS "window;libretro" TIMEOUT 180
                                                   SKIP_RETURN_CODE 77 RESOURCE_LOCK x_server)
