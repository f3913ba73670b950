# The VDP tests read their golden pictures with libpng.
find_package(PNG REQUIRED)
if(TARGET vdp_tests)
  target_link_libraries(vdp_tests PRIVATE PNG::PNG)
endif()
