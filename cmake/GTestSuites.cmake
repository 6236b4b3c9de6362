# Run at build time after a test program is linked: lists its tests and
# writes one CTest test per suite (one process runs a whole suite), so the
# toolkit, the fixtures' shared set-up and the sanitizers' start are paid
# once per suite rather than once per case. A suite all of whose cases
# skipped (a window suite without a display) counts as skipped
# (GTestSkip.cmake).
#   EXE      the test program       OUT    the CTest file to write
#   NAME     the test name prefix   LABEL  the CTest label
#   WORKDIR  working folder         WRAP   a command to run it under (or empty)
#   LOCK     a resource lock (or empty)
#   WM_WRAP  the command suites named "...WmTest" run under (a display with
#            a window manager), labelled "wm" too; empty: as the others
include(${CMAKE_CURRENT_LIST_DIR}/GTestSkip.cmake)
execute_process(COMMAND "${EXE}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKDIR}"
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors
                RESULT_VARIABLE rc TIMEOUT 600)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${rc}): ${errors}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(content "")
foreach(line IN LISTS lines)
  # Suite lines start at column 0 and end in "." (a type or value comment
  # may follow); case lines are indented.
  if(line MATCHES "^([^ ][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    set(test "${NAME}.${suite}")
    set(wrap "${WRAP}")
    set(labels "${LABEL}")
    if(WM_WRAP AND suite MATCHES "WmTest$")
      set(wrap "${WM_WRAP}")
      set(labels "${LABEL};wm")
    endif()
    set(props "LABELS [==[${labels}]==] WORKING_DIRECTORY [==[${WORKDIR}]==]"
              " SKIP_REGULAR_EXPRESSION [==[${VANTREL_GTEST_SKIP_REGEX}]==]")
    if(LOCK)
      string(APPEND props " RESOURCE_LOCK [==[${LOCK}]==]")
    endif()
    string(JOIN "" props ${props})
    string(APPEND content
      "add_test([==[${test}]==] ${wrap} [==[${EXE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${test}]==] PROPERTIES ${props})\n")
  endif()
endforeach()
file(WRITE "${OUT}" "${content}")
