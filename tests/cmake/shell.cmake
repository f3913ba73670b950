# The shell's tests run the real program (copied beside a palette of their own) and read the
# generated sms.pal; the SDL platform's tests need SDL itself.
if(TARGET app_tests)
  add_dependencies(app_tests smsemu palette)
  if(SMS_WITH_SDL)
    find_package(SDL2 REQUIRED)
    target_link_libraries(app_tests PRIVATE sms_platform_sdl SDL2::SDL2)
    target_compile_definitions(app_tests PRIVATE SMS_WITH_SDL=1)
  endif()
endif()
