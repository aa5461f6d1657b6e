# Installs the build BUILD to PREFIX and runs the example SCRIPT (an absolute path) with the
# installed runner from a folder outside the build and the sources, its output compared with
# EXPECTED as the example tests do.
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/RunExample.cmake")

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()
set(FRELK "${PREFIX}/bin/Frelk")
set(WORKING_DIRECTORY "${PREFIX}")
frelk_compare_example_output()
