# frelk_run_masked(OUTPUT ERRORS DIRECTORY COMMAND...): runs the command in DIRECTORY and sets
# OUTPUT to its standard output with what changes from run to run masked (time stamps, the
# banner's build time) and the exit code appended, ERRORS to its error output. Standard input
# is the file FRELK_INPUT names when it exists (the answers to a script's questions), else
# empty, so that no run waits for a user. The run may take FRELK_TIMEOUT seconds (120 when not
# set). The directory TMPDIR names is made first.
function(frelk_run_masked output_variable errors_variable directory)
  set(input /dev/null)
  if(DEFINED FRELK_INPUT AND EXISTS "${FRELK_INPUT}")
    set(input "${FRELK_INPUT}")
  endif()
  set(timeout 120)
  if(DEFINED FRELK_TIMEOUT)
    set(timeout "${FRELK_TIMEOUT}")
  endif()
  # The temporary directory the run is given is made now, not only when the build was
  # configured: without it TEMPNAME has no name to give.
  if(NOT "$ENV{TMPDIR}" STREQUAL "")
    file(MAKE_DIRECTORY "$ENV{TMPDIR}")
  endif()
  execute_process(
    COMMAND ${ARGN}
    WORKING_DIRECTORY "${directory}"
    INPUT_FILE "${input}"
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    RESULT_VARIABLE exit_code
    TIMEOUT "${timeout}")
  set(digit "[0-9]")
  string(REGEX REPLACE
    "${digit}${digit}${digit}${digit}-${digit}${digit}-${digit}${digit} ${digit}${digit}:${digit}${digit}:${digit}${digit}"
    "YYYY-MM-DD hh:mm:ss" output "${output}")
  string(REGEX REPLACE "Compiled: [A-Z][a-z][a-z] [ 0-9]${digit} ${digit}+ [0-9:]+"
    "Compiled: Mmm dd yyyy hh:mm:ss" output "${output}")
  string(APPEND output "exit code ${exit_code}\n")
  set(${output_variable} "${output}" PARENT_SCOPE)
  set(${errors_variable} "${errors}" PARENT_SCOPE)
endfunction()
