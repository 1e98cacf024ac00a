# Audio-file components: decoding and encoding against the ffmpeg tool.
if(TARGET suite_obj)
  add_executable(files_bench ${CMAKE_CURRENT_SOURCE_DIR}/files_bench.cpp)
  target_link_libraries(files_bench PRIVATE suite_obj)
endif()
