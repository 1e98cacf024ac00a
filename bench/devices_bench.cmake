# devices_bench: block conversion and the players' and recorders' I/O paths over ALSA's null device.
if(TARGET suite_obj)
  add_executable(devices_bench ${CMAKE_CURRENT_SOURCE_DIR}/devices_bench.cpp)
  target_link_libraries(devices_bench PRIVATE benchsupport suite_obj)
endif()
