# The main window: from a double click on a 3-minute MP3 to the waveform shown, against OpenFile alone.
if(TARGET chimesmith_shell)
  add_executable(mainwindow_bench ${CMAKE_CURRENT_SOURCE_DIR}/mainwindow_bench.cpp)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  target_link_libraries(mainwindow_bench PRIVATE benchsupport chimesmith_shell chimesmith_formats Qt6::Test ${CMAKE_DL_LIBS})
  add_dependencies(mainwindow_bench wavepane sonoforge suite)
endif()
