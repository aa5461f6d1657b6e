# Runs one script test: FRELK is the console runner, FOLDER holds NAME.frk and NAME.expected,
# ACTUAL_FOLDER receives NAME.actual when the output differs (copy it over NAME.expected once
# it is right).
set(options -q)
file(STRINGS "${FOLDER}/${NAME}.frk" first_line LIMIT_COUNT 1)
if(first_line MATCHES "^\\* options:(.*)$")
  separate_arguments(options UNIX_COMMAND "${CMAKE_MATCH_1}")
endif()
# A script whose output depends on the time zone names it in a line "* time zone: ZONE".
file(STRINGS "${FOLDER}/${NAME}.frk" zone_line REGEX "^\\* time zone: " LIMIT_COUNT 1)
if(zone_line MATCHES "^\\* time zone: (.*)$")
  set(ENV{TZ} "${CMAKE_MATCH_1}")
endif()

execute_process(
  COMMAND "${FRELK}" ${options} "@${NAME}.frk"
  WORKING_DIRECTORY "${FOLDER}"
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors
  RESULT_VARIABLE exit_code
  TIMEOUT 120)

set(digit "[0-9]")
string(REGEX REPLACE
  "${digit}${digit}${digit}${digit}-${digit}${digit}-${digit}${digit} ${digit}${digit}:${digit}${digit}:${digit}${digit}"
  "YYYY-MM-DD hh:mm:ss" output "${output}")
string(APPEND output "exit code ${exit_code}\n")

file(READ "${FOLDER}/${NAME}.expected" expected)
if(NOT output STREQUAL expected)
  file(MAKE_DIRECTORY "${ACTUAL_FOLDER}")
  file(WRITE "${ACTUAL_FOLDER}/${NAME}.actual" "${output}")
  message(FATAL_ERROR "Output of ${NAME}.frk differs from ${NAME}.expected.\n"
                      "--- expected\n${expected}--- actual\n${output}--- errors\n${errors}")
endif()
