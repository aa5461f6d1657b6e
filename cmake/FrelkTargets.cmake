# frelk_library(NAME [DEPS lib...]): a static library of every .cpp in the calling folder
# (subfolders included, except those with a CMakeLists.txt of their own, which build their
# own target), with src/ as the include root.
function(frelk_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  file(GLOB_RECURSE own_lists CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt")
  foreach(own_list ${own_lists})
    get_filename_component(own_dir "${own_list}" DIRECTORY)
    set(kept)
    foreach(source ${sources})
      string(FIND "${source}" "${own_dir}/" position)
      if(NOT position EQUAL 0)
        list(APPEND kept "${source}")
      endif()
    endforeach()
    set(sources ${kept})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src"
    "${PROJECT_BINARY_DIR}/generated")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# frelk_unit_tests(FOLDER [DEPS lib...]): one GoogleTest executable FOLDER_tests of every
# .cpp in tests/FOLDER, registered with CTest.
function(frelk_unit_tests folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${folder}_tests ${sources})
  target_include_directories(${folder}_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
  target_link_libraries(${folder}_tests PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Listing a sanitizer build's tests can take longer than the default 5 s on a loaded machine.
  gtest_discover_tests(${folder}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS ${folder} ENVIRONMENT "FRELK_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
endfunction()

# frelk_script_tests(FOLDER): one CTest test script.NAME per FOLDER/NAME.frk. The test runs the
# console runner on the script in FOLDER, by default as "Frelk -q @NAME.frk" (a first script
# line "* options: ..." gives the options instead of -q), and compares its standard output,
# time stamps masked and the exit code appended, with FOLDER/NAME.expected (see
# tests/scripts/CompareScriptOutput.cmake). Scripts keep the files they write under the folder
# that FRELK_TEST_TMP names; FRELK_PROGRAM names the console runner, for scripts that start it
# (as a service, or as another process). Each script has a registry of its own, so that what one
# sets there (the install directory, services, event logs) never meets another running beside it.
function(frelk_script_tests folder)
  file(GLOB scripts CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.frk")
  set(registries "${CMAKE_BINARY_DIR}/test-tmp/script-registries")
  file(MAKE_DIRECTORY "${registries}")
  foreach(script ${scripts})
    get_filename_component(name "${script}" NAME_WE)
    add_test(NAME script.${name}
      COMMAND ${CMAKE_COMMAND} -DFRELK=$<TARGET_FILE:Frelk> -DNAME=${name}
              "-DFOLDER=${CMAKE_CURRENT_SOURCE_DIR}/${folder}"
              "-DACTUAL_FOLDER=${CMAKE_BINARY_DIR}/test-tmp/${folder}"
              -P "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/CompareScriptOutput.cmake")
    set_tests_properties(script.${name} PROPERTIES LABELS scripts
      ENVIRONMENT "FRELK_REGISTRY=${registries}/${name};FRELK_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp;FRELK_PROGRAM=$<TARGET_FILE:Frelk>")
  endforeach()
endfunction()

# frelk_example_tests(FOLDER): one CTest test example.NAME per PROJECT/FOLDER/NAME.frk, run from
# the project folder as "Frelk @FOLDER/NAME.frk"; its output must match FOLDER/NAME.expected
# (see cmake/RunExample.cmake). Examples keep the files they write under the system's temporary
# directory, which TMPDIR names for the tests.
function(frelk_example_tests folder)
  file(GLOB scripts CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.frk")
  set(actual_folder "${CMAKE_BINARY_DIR}/test-tmp/${folder}")
  file(MAKE_DIRECTORY "${actual_folder}")
  foreach(script ${scripts})
    get_filename_component(name "${script}" NAME_WE)
    add_test(NAME example.${name}
      COMMAND ${CMAKE_COMMAND} -DFRELK=$<TARGET_FILE:Frelk> "-DSCRIPT=${folder}/${name}.frk"
              "-DWORKING_DIRECTORY=${PROJECT_SOURCE_DIR}"
              "-DEXPECTED=${PROJECT_SOURCE_DIR}/${folder}/${name}.expected"
              "-DACTUAL=${actual_folder}/${name}.actual"
              -P "${PROJECT_SOURCE_DIR}/cmake/RunExample.cmake")
    set_tests_properties(example.${name} PROPERTIES LABELS examples TIMEOUT 120
      ENVIRONMENT "FRELK_REGISTRY=${CMAKE_BINARY_DIR}/test-tmp/example-registry;TMPDIR=${actual_folder}")
  endforeach()
endfunction()

# frelk_add_program_start(SOURCE DIRECTORY...): adds SOURCE to every executable target defined in
# the directories (processed folders) and the folders below them.
function(frelk_add_program_start source)
  foreach(directory ${ARGN})
    get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "EXECUTABLE")
        target_sources(${target} PRIVATE "${source}")
        target_link_libraries(${target} PRIVATE FrelkPlatform)
      endif()
    endforeach()
    get_property(folders DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
    if(folders)
      frelk_add_program_start("${source}" ${folders})
    endif()
  endforeach()
endfunction()
