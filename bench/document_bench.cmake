# document_bench: opening an MP3 and deleting from a long document through the editor control,
# against ffmpeg and cp on the same files.
if(TARGET wavepane)
  add_executable(document_bench ${CMAKE_CURRENT_SOURCE_DIR}/document_bench.cpp)
  target_link_libraries(document_bench PRIVATE benchsupport interfaces_wavepane ${CMAKE_DL_LIBS})
  add_dependencies(document_bench wavepane sonoforge suite)
endif()
