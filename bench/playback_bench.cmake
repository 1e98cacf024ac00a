# playback_bench: the control's playback and reverb preview through the player over ALSA's null device.
if(TARGET wavepane_obj)
  add_executable(playback_bench ${CMAKE_CURRENT_SOURCE_DIR}/playback_bench.cpp)
  target_include_directories(playback_bench PRIVATE ${CMAKE_SOURCE_DIR})
  # The control's classes for their layout (the reverb preview sets the control's preview state);
  # the control itself comes from the registered libwavepane.so.
  target_link_libraries(playback_bench PRIVATE benchsupport wavepane_obj ${CMAKE_DL_LIBS})
  add_dependencies(playback_bench wavepane sonoforge suite)
endif()
