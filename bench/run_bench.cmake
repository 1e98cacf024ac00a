# scripts/run's second start: to the point where it starts the program, to the program's idle
# event loop and to the song named on its command line open, against the program started by itself.
if(TARGET chimesmith AND TARGET chimesmith-register)
  find_package(Qt6 REQUIRED COMPONENTS Core)
  add_executable(run_bench ${CMAKE_CURRENT_SOURCE_DIR}/run_bench.cpp)
  target_link_libraries(run_bench PRIVATE Qt6::Core)
  target_compile_definitions(run_bench PRIVATE CHIMESMITH_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    CHIMESMITH_BUILD_DIR="${CMAKE_BINARY_DIR}" CHIMESMITH_PROGRAM="$<TARGET_FILE:chimesmith>")
endif()
