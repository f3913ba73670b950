# sms.pal, generated beside the executable: the program reads its colours from there.
add_executable(make_palette ${CMAKE_CURRENT_LIST_DIR}/make_palette.cpp)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/sms.pal
  COMMAND make_palette ${CMAKE_BINARY_DIR}/sms.pal
  DEPENDS make_palette
  COMMENT "Writing sms.pal")
add_custom_target(palette ALL DEPENDS ${CMAKE_BINARY_DIR}/sms.pal)

# The executable lives at the top of the build folder, next to its palette, and needs it to
# start. Screenshots use libpng.
if(TARGET smsemu)
  set_target_properties(smsemu PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  add_dependencies(smsemu palette)
endif()
find_package(PNG REQUIRED)
target_link_libraries(sms_app PUBLIC PNG::PNG)
