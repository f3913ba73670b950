# sound_tests: the sound generator, its band-limited output and WAV files (tests/sound/),
# measured on the samples it produces; the live-output queue on a simulated clock; with SDL,
# the SDL audio device on SDL's file-writing "disk" driver.
file(GLOB SMS_TEST_sound CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/sound/*.cpp)
if(SMS_TEST_sound)
  add_executable(sound_tests ${SMS_TEST_sound})
  target_link_libraries(sound_tests PRIVATE sms_sound sms_platform GTest::gtest_main)
  if(SMS_WITH_SDL)
    target_link_libraries(sound_tests PRIVATE sms_platform_sdl SDL2::SDL2)
    target_compile_definitions(sound_tests PRIVATE SMS_WITH_SDL=1)
  endif()
  sms_test_compile(sound_tests)
  sms_add_test_program(sound_tests)
endif()
