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

include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/RunFrelk.cmake")
set(FRELK_INPUT "${FOLDER}/${NAME}.input")
frelk_run_masked(output errors "${FOLDER}" "${FRELK}" ${options} "@${NAME}.frk")

file(READ "${FOLDER}/${NAME}.expected" expected)
if(NOT output STREQUAL expected)
  file(MAKE_DIRECTORY "${ACTUAL_FOLDER}")
  file(WRITE "${ACTUAL_FOLDER}/${NAME}.actual" "${output}")
  message(FATAL_ERROR "Output of ${NAME}.frk differs from ${NAME}.expected.\n"
                      "--- expected\n${expected}--- actual\n${output}--- errors\n${errors}")
endif()
