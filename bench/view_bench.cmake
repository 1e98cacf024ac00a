# view_bench: redrawing and zooming the waveform view of the editor control, and the overview
# built while decoding.
if(TARGET wavepane_obj)
  add_executable(view_bench ${CMAKE_CURRENT_SOURCE_DIR}/view_bench.cpp)
  target_link_libraries(view_bench PRIVATE benchsupport wavepane_obj ${CMAKE_DL_LIBS})
  add_dependencies(view_bench wavepane sonoforge suite)
endif()
