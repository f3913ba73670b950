# vdp_bench: frames rendered per second (busy scene), and VRAM writes per second.
find_package(benchmark REQUIRED)
add_executable(vdp_bench ${CMAKE_CURRENT_SOURCE_DIR}/vdp_render.cpp)
target_link_libraries(vdp_bench PRIVATE sms_vdp benchmark::benchmark)
