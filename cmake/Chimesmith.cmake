# Helpers shared by the folders.

# chimesmith_glob(<var> <patterns...>): file(GLOB) whose result is checked again only when one of
# the patterns' folders changes. A file added, removed or renamed changes its folder's modification
# time; the build then runs CMake again. This replaces CONFIGURE_DEPENDS, which re-runs every glob
# in a separate CMake process on every build, no-op builds included.
function(chimesmith_glob var)
  file(GLOB _found ${ARGN})
  foreach(_pattern ${ARGN})
    get_filename_component(_folder ${_pattern} DIRECTORY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_folder})
  endforeach()
  set(${var} ${_found} PARENT_SCOPE)
endfunction()

# chimesmith_glob_recurse(<var> <folder>): the files under <folder>, checked again in the same way
# (every folder of the tree is a dependency of the configuration).
function(chimesmith_glob_recurse var folder)
  file(GLOB_RECURSE _entries LIST_DIRECTORIES true ${folder}/*)
  set(_files)
  set(_folders ${folder})
  foreach(_entry ${_entries})
    if(IS_DIRECTORY ${_entry})
      list(APPEND _folders ${_entry})
    else()
      list(APPEND _files ${_entry})
    endif()
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_folders})
  set(${var} ${_files} PARENT_SCOPE)
endfunction()

# chimesmith_add_tests(<name> LIBS <libs...>): every tests/*.cpp of the calling folder becomes one
# GoogleTest program; each test process gets its own registry store and temporary folder.
function(chimesmith_add_tests name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  chimesmith_glob(_srcs ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} testsupport GTest::gtest GTest::gmock)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    DISCOVERY_TIMEOUT 60)
endfunction()

# chimesmith_glob_sources(<var>): the .cpp files of the calling folder (tests excluded).
macro(chimesmith_glob_sources var)
  chimesmith_glob(${var} ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
endmacro()
