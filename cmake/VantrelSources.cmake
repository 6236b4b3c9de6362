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

# In the checked builds (sanitizers), window code, test programs and the
# programs CI only builds compile without optimisation: they run little of
# their own code, compile in about two thirds of the time, and their
# sanitizer reports lose nothing. The window-free libraries, which the tests
# and the fuzz runs spend their time in, keep the build type's -O1.
function(vantrel_unoptimised_when_checked)
  if(VANTREL_SANITIZE OR VANTREL_TSAN)
    foreach(target ${ARGN})
      target_compile_options(${target} PRIVATE -O0)
    endforeach()
  endif()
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
  if(NOT found OR NOT GTest_FOUND)
    return()
  endif()
  add_executable(${target} ${found})
  vantrel_unoptimised_when_checked(${target})
  target_link_libraries(${target} PRIVATE ${lib} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
  # Window tests (the window programs and the chart control's, whose panel
  # tests need one) run each in a virtual display of its own, side by side.
  # Suites named "...WmTest" (stacking and focus, placement) run in one with
  # a window manager, on a screen of 1366 x 768.
  set(wrap "")
  set(wm_wrap "")
  if(label STREQUAL "gui" OR label STREQUAL "chart")
    set(wrap "[==[${CMAKE_SOURCE_DIR}/tools/with-display.sh]==]")
    set(wm_wrap "[==[${CMAKE_SOURCE_DIR}/tools/with-display.sh]==] --wm --size 1366x768")
  endif()
  vantrel_add_suite_tests(${target} ${label} "${wrap}" "" "${wm_wrap}")
endfunction()

# One CTest test per gtest suite of `target` (cmake/GTestSuites.cmake),
# listed after each link; suites ending in "WmTest" under `wm_wrap` (with
# the label "wm" too) when it is given.
function(vantrel_add_suite_tests target label wrap lock wm_wrap)
  set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND}
            -D "EXE=$<TARGET_FILE:${target}>" -D "OUT=${ctest_file}"
            -D "NAME=${target}" -D "LABEL=${label}" -D "WORKDIR=${CMAKE_BINARY_DIR}"
            -D "WRAP=${wrap}" -D "LOCK=${lock}" -D "WM_WRAP=${wm_wrap}"
            -P ${CMAKE_SOURCE_DIR}/cmake/GTestSuites.cmake
    BYPRODUCTS ${ctest_file}
    VERBATIM)
  file(WRITE ${include_file}
    "if(EXISTS [==[${ctest_file}]==])\n"
    "  include([==[${ctest_file}]==])\n"
    "else()\n"
    "  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
