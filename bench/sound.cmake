# sound_bench: the sound generator's cost per frame of 71,364 cycles (all four channels busy,
# in three scenes), and the alias level of the 4 kHz square. `sound_bench --frames N --scene S`
# only runs N frames, for callgrind (see the file's opening comment).
find_package(benchmark REQUIRED)
add_executable(sound_bench ${CMAKE_CURRENT_SOURCE_DIR}/sound_frame.cpp)
target_link_libraries(sound_bench PRIVATE sms_sound benchmark::benchmark)
