# transform_bench: operations through the editor control against the nearest sox effects.
if(TARGET wavepane)
  add_executable(transform_bench ${CMAKE_CURRENT_SOURCE_DIR}/transform_bench.cpp)
  target_link_libraries(transform_bench PRIVATE benchsupport interfaces_wavepane ${CMAKE_DL_LIBS})
  add_dependencies(transform_bench wavepane sonoforge suite)
endif()
