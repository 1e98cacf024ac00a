# Program start-up: time to the splash and to the idle event loop against a bare Qt program.
if(TARGET chimesmith)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  add_executable(startup_bench ${CMAKE_CURRENT_SOURCE_DIR}/startup_bench.cpp)
  target_link_libraries(startup_bench PRIVATE Qt6::Widgets)
  target_compile_definitions(startup_bench PRIVATE CHIMESMITH_PROGRAM="$<TARGET_FILE:chimesmith>")
  add_dependencies(startup_bench chimesmith)
endif()
