# The converter and the two demonstrations, on the file library, the command
# interface, the platform's keyboard and program context, and the spline module.
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/convert ${CMAKE_BINARY_DIR}/cmdif/convert)
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/demo ${CMAKE_BINARY_DIR}/cmdif/demo)
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/skyrun ${CMAKE_BINARY_DIR}/cmdif/skyrun)
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/tankrun ${CMAKE_BINARY_DIR}/cmdif/tankrun)
