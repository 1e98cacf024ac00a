# playback_bench: the control's playback and reverb preview through the player over ALSA's null device.
if(TARGET wavepane)
  add_executable(playback_bench ${CMAKE_CURRENT_SOURCE_DIR}/playback_bench.cpp)
  target_include_directories(playback_bench PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(playback_bench PRIVATE benchsupport interfaces_wavepane platform_ui ${CMAKE_DL_LIBS})
  add_dependencies(playback_bench wavepane sonoforge suite)
endif()
