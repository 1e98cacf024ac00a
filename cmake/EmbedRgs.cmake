# chimesmith_embed_rgs(<out_var> <folder>): turns every <folder>/*.rgs registration script into a
# C++ source that defines `extern const char kRgs_<Name>[]` holding the script text.
function(chimesmith_embed_rgs out_var folder)
  chimesmith_glob(_scripts ${folder}/*.rgs)
  set(_outs)
  foreach(_s ${_scripts})
    get_filename_component(_name ${_s} NAME_WE)
    set(_out ${CMAKE_CURRENT_BINARY_DIR}/rgs/${_name}_rgs.cpp)
    add_custom_command(OUTPUT ${_out}
      COMMAND ${CMAKE_COMMAND} -DIN=${_s} -DOUT=${_out} -DNAME=${_name} -P ${CMAKE_SOURCE_DIR}/cmake/EmbedRgsFile.cmake
      DEPENDS ${_s} ${CMAKE_SOURCE_DIR}/cmake/EmbedRgsFile.cmake
      VERBATIM)
    list(APPEND _outs ${_out})
  endforeach()
  set(${out_var} ${_outs} PARENT_SCOPE)
endfunction()
