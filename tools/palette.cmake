# sms.pal, generated beside the executable: the program reads its colours from there.
add_executable(make_palette ${CMAKE_CURRENT_LIST_DIR}/make_palette.cpp)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/sms.pal
  COMMAND make_palette ${CMAKE_BINARY_DIR}/sms.pal
  DEPENDS make_palette
  COMMENT "Writing sms.pal")
add_custom_target(palette ALL DEPENDS ${CMAKE_BINARY_DIR}/sms.pal)

# The program needs its palette to start.
add_dependencies(smsemu palette)
