# Runs one example as a user does, "FRELK @SCRIPT" in the folder WORKING_DIRECTORY, and compares
# its standard output, time stamps and the banner's build time masked and the exit code
# appended, with EXPECTED; the output goes to ACTUAL when it differs (copy it over EXPECTED once
# it is right).
function(frelk_compare_example_output)
  execute_process(
    COMMAND "${FRELK}" "@${SCRIPT}"
    WORKING_DIRECTORY "${WORKING_DIRECTORY}"
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    RESULT_VARIABLE exit_code
    TIMEOUT 120)
  set(digit "[0-9]")
  string(REGEX REPLACE
    "${digit}${digit}${digit}${digit}-${digit}${digit}-${digit}${digit} ${digit}${digit}:${digit}${digit}:${digit}${digit}"
    "YYYY-MM-DD hh:mm:ss" output "${output}")
  string(REGEX REPLACE "Compiled: [A-Z][a-z][a-z] [ 0-9]${digit} ${digit}+ [0-9:]+"
    "Compiled: Mmm dd yyyy hh:mm:ss" output "${output}")
  string(APPEND output "exit code ${exit_code}\n")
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
