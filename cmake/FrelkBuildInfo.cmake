# Writes foundation/FrelkBuildInfo.h into the build folder. The build time is taken from
# SOURCE_DATE_EPOCH when it is set, else from the time of the checked-out commit, so that two
# builds of one commit are identical; outside a git checkout the time of configuration serves.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND "${GIT_EXECUTABLE}" log -1 --format=%ct
      WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
      OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE git_result ERROR_QUIET)
    if(git_result EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
      set(ENV{SOURCE_DATE_EPOCH} "${commit_time}")
    endif()
  endif()
endif()
# As the compiler's __DATE__ writes it: the day padded with a blank.
string(TIMESTAMP build_month "%b" UTC)
string(TIMESTAMP build_day "%d" UTC)
string(TIMESTAMP build_rest "%Y %H:%M:%S" UTC)
string(REGEX REPLACE "^0" " " build_day "${build_day}")
set(FRELK_BUILD_TIME "${build_month} ${build_day} ${build_rest}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/FrelkBuildInfo.h.in"
  "${PROJECT_BINARY_DIR}/generated/foundation/FrelkBuildInfo.h" @ONLY)
