# Runs one example as a user does, "FRELK @SCRIPT" in the folder WORKING_DIRECTORY, and compares
# its standard output, time stamps and the banner's build time masked and the exit code
# appended, with EXPECTED; the output goes to ACTUAL when it differs (copy it over EXPECTED once
# it is right). An example that asks questions finds its answers in NAME.input beside it.
include("${CMAKE_CURRENT_LIST_DIR}/RunFrelk.cmake")

function(frelk_compare_example_output)
  string(REGEX REPLACE "\\.frk$" ".input" FRELK_INPUT "${WORKING_DIRECTORY}/${SCRIPT}")
  frelk_run_masked(output errors "${WORKING_DIRECTORY}" "${FRELK}" "@${SCRIPT}")
  if(NOT EXISTS "${EXPECTED}")
    set(expected "(no file ${EXPECTED})\n")
  else()
    file(READ "${EXPECTED}" expected)
  endif()
  if(NOT output STREQUAL expected)
    file(WRITE "${ACTUAL}" "${output}")
    message(FATAL_ERROR "Output of ${SCRIPT} differs from ${EXPECTED} (written to ${ACTUAL}).\n"
                        "--- expected\n${expected}--- actual\n${output}--- errors\n${errors}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  frelk_compare_example_output()
endif()
