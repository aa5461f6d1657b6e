# Installs the build BUILD to PREFIX and runs the examples SCRIPTS (absolute paths, each beside
# its .expected file) with the installed runner from a folder outside the build and the
# sources, their output compared as the example tests do; an output that differs is written
# to ACTUAL_FOLDER.
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/RunExample.cmake")

function(frelk_install_and_run_examples build prefix actual_folder)
  file(REMOVE_RECURSE "${prefix}")
  execute_process(COMMAND "${CMAKE_COMMAND}" --install "${build}" --prefix "${prefix}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed:\n${output}")
  endif()
  set(FRELK "${prefix}/bin/Frelk")
  set(WORKING_DIRECTORY "${prefix}")
  foreach(SCRIPT ${ARGN})
    get_filename_component(name "${SCRIPT}" NAME_WE)
    string(REGEX REPLACE "\\.frk$" ".expected" EXPECTED "${SCRIPT}")
    set(ACTUAL "${actual_folder}/${name}.actual")
    frelk_compare_example_output()
  endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  frelk_install_and_run_examples("${BUILD}" "${PREFIX}" "${ACTUAL_FOLDER}" ${SCRIPTS})
endif()
