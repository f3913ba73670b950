# Test cartridges: every tests/roms/NAME.asm is assembled with pasmo into
# ${CMAKE_BINARY_DIR}/roms/NAME.sms. The test programs depend on the target test_roms; a test
# whose cartridge is missing (no pasmo) reports itself skipped with the path it looked for.
find_program(SMS_PASMO pasmo)
file(GLOB SMS_TEST_ROM_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/roms/*.asm)
set(SMS_TEST_ROM_OUTPUTS "")
if(SMS_PASMO)
  foreach(source ${SMS_TEST_ROM_SOURCES})
    get_filename_component(name ${source} NAME_WE)
    set(output ${CMAKE_BINARY_DIR}/roms/${name}.sms)
    add_custom_command(
      OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/roms
      COMMAND ${SMS_PASMO} --bin ${source} ${output}
      DEPENDS ${source}
      WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/roms
      COMMENT "Assembling test cartridge ${name}.sms"
      VERBATIM)
    list(APPEND SMS_TEST_ROM_OUTPUTS ${output})
  endforeach()
else()
  message(WARNING "pasmo not found: the test cartridges are not assembled and their tests skip")
endif()
add_custom_target(test_roms ALL DEPENDS ${SMS_TEST_ROM_OUTPUTS})
foreach(target app_tests bus_tests core_tests vdp_tests)
  if(TARGET ${target})
    add_dependencies(${target} test_roms)
  endif()
endforeach()
