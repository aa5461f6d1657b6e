# The README's sequence as a new user runs it, on a fresh build folder: the run command
# (scripts/frelk @examples/hello.frk, from the project folder) builds the programs into
# RELEASE_BUILD and runs the example; `cmake --install` puts them under PREFIX; the installed
# runner runs the examples SCRIPTS from a folder outside the sources and the builds. Every
# output is compared with the example's expected one; one that differs goes to ACTUAL_FOLDER.
# The build may take BUILD_TIMEOUT seconds.
include("${CMAKE_CURRENT_LIST_DIR}/RunInstalledExample.cmake")

file(REMOVE_RECURSE "${RELEASE_BUILD}")
set(ENV{FRELK_RELEASE_BUILD_DIR} "${RELEASE_BUILD}")
set(FRELK "${SOURCE}/scripts/frelk")
set(SCRIPT examples/hello.frk)
set(WORKING_DIRECTORY "${SOURCE}")
set(EXPECTED "${SOURCE}/examples/hello.expected")
set(ACTUAL "${ACTUAL_FOLDER}/run-command.actual")
set(FRELK_TIMEOUT "${BUILD_TIMEOUT}")
frelk_compare_example_output()
unset(FRELK_TIMEOUT)

frelk_install_and_run_examples("${RELEASE_BUILD}" "${PREFIX}" "${ACTUAL_FOLDER}" ${SCRIPTS})
