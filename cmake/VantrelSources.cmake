# Source lists are globbed per folder, sub-folders included, so that a new
# class file or folder needs no edit here. Files under a gui/ sub-folder are
# window code and stay out of the window-free libraries; main/ holds the
# program's entry point.
function(vantrel_glob_sources out)
  set(result)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
         ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(FILTER found EXCLUDE REGEX "(^|/)(gui|main)/")
    list(TRANSFORM found PREPEND ${CMAKE_SOURCE_DIR}/)
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Window code: every .cpp below the given gui/ folders.
function(vantrel_glob_gui_sources out)
  set(result)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# A test program of the .cpp files below `dir`, window tests (gui/) left
# out: they form the one window test program.
function(vantrel_add_test_dir target dir label lib)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  list(FILTER found EXCLUDE REGEX "/gui/")
  vantrel_add_test_program(${target} "${found}" ${label} ${lib})
endfunction()

# The window test program: every .cpp under a gui/ folder below `dir`.
function(vantrel_add_gui_test_dir target dir label lib)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  list(FILTER found INCLUDE REGEX "/gui/")
  vantrel_add_test_program(${target} "${found}" ${label} ${lib})
endfunction()

function(vantrel_add_test_program target found label lib)
  if(NOT found)
    return()
  endif()
  add_executable(${target} ${found})
  target_link_libraries(${target} PRIVATE ${lib} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  set(props LABELS ${label})
  # Window tests share the one virtual display: simulated keys and the
  # focus belong to one test at a time.
  if(label STREQUAL "gui")
    list(APPEND props RESOURCE_LOCK display)
  endif()
  gtest_discover_tests(${target}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES ${props}
    DISCOVERY_TIMEOUT 60)
endfunction()
