# The demo cartridge: demo/demo.asm and its include files, assembled with pasmo into
# ${CMAKE_BINARY_DIR}/demo.sms, beside the smsemu executable, as part of the default build.

find_program(SMS_PASMO pasmo)
set(SMS_DEMO_ROM ${CMAKE_BINARY_DIR}/demo.sms)

if(SMS_PASMO)
  file(GLOB SMS_DEMO_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_LIST_DIR}/*.asm ${CMAKE_CURRENT_LIST_DIR}/*.inc)
  add_custom_command(
    OUTPUT ${SMS_DEMO_ROM} ${CMAKE_BINARY_DIR}/demo.sym
    # --alocal: labels starting with '_' are local to the routine above them.
    COMMAND ${SMS_PASMO} --alocal demo.asm ${SMS_DEMO_ROM} ${CMAKE_BINARY_DIR}/demo.sym
    WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR}
    DEPENDS ${SMS_DEMO_SOURCES}
    COMMENT "Assembling the demo cartridge demo.sms"
    VERBATIM)
  add_custom_target(demo_cartridge ALL DEPENDS ${SMS_DEMO_ROM})
else()
  message(WARNING "pasmo not found: the demo cartridge (demo.sms) is not built; "
                  "install the Debian package pasmo")
endif()
