# The converter and the two demonstrations. The demonstrations need the file
# library, the command interface, the keyboard and the program context of
# the platform layer, and the spline module.
if(TARGET filelib AND TARGET cmdif AND TARGET common AND EXISTS ${PROJECT_SOURCE_DIR}/platform/program_context.h)
  set(GEX_HAVE_DEMONSTRATIONS ON)
else()
  set(GEX_HAVE_DEMONSTRATIONS OFF)
  message(STATUS "skyrun and tankrun: the file library, command interface or spline module is not built yet")
endif()
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/convert ${CMAKE_BINARY_DIR}/cmdif/convert)
if(GEX_HAVE_DEMONSTRATIONS)
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/demo ${CMAKE_BINARY_DIR}/cmdif/demo)
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/skyrun ${CMAKE_BINARY_DIR}/cmdif/skyrun)
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/tankrun ${CMAKE_BINARY_DIR}/cmdif/tankrun)
endif()

# The file library still includes the block format's constants from their
# place before the loading library was laid out in sub-folders; until it
# follows, a forwarding header in the build tree bridges the move.
if(TARGET filelib AND NOT EXISTS ${PROJECT_SOURCE_DIR}/lib/load/quf_format.h)
  file(WRITE ${CMAKE_BINARY_DIR}/include_bridge/lib/load/quf_format.h
       "#pragma once\n#include \"lib/load/binary/quf_format.h\"\n")
  target_include_directories(filelib PRIVATE ${CMAKE_BINARY_DIR}/include_bridge)
endif()
