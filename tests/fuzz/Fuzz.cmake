# The fuzz build (-DVANTREL_FUZZ=ON, compiled with clang): one libFuzzer
# program per reader over the window-free libraries, the seed writer, and a
# CTest run of each program with a fixed seed and a fixed number of runs.
# The seed writer runs first (a fixture) and empties every corpus folder, so
# each run starts from the same seeds and is repeatable.
set(FUZZ_DIR ${CMAKE_SOURCE_DIR}/tests/fuzz)
set(FUZZ_CORPUS ${CMAKE_BINARY_DIR}/fuzz-corpus)

add_library(vantrel_fuzz_targets STATIC ${FUZZ_DIR}/FuzzTargets.cpp ${FUZZ_DIR}/FuzzFileTargets.cpp
            ${FUZZ_DIR}/FuzzSeeds.cpp)
target_include_directories(vantrel_fuzz_targets PUBLIC ${FUZZ_DIR})
target_link_libraries(vantrel_fuzz_targets PUBLIC vantrel_core vantrel_chart_model vantrel_sheet_model)
vantrel_fuzz_coverage(vantrel_fuzz_targets)

add_executable(fuzz_seeds ${FUZZ_DIR}/libfuzzer/MakeSeeds.cpp)
target_link_libraries(fuzz_seeds PRIVATE vantrel_fuzz_targets)
add_test(NAME fuzz_seeds COMMAND fuzz_seeds ${FUZZ_CORPUS})
set_tests_properties(fuzz_seeds PROPERTIES FIXTURES_SETUP fuzz_corpus LABELS fuzz)

# Runs and longest input per target: 14 to 22 s of one core each on the
# development machine (ctest -j2: about 110 s for all). Texts stay short;
# documents and columns get room. The readers of files and the reply wait
# take 2 to 13 s each, the page target 17 s with its display start, where
# the first fourteen took 5 to 57 s each on the same (loaded) machine: a
# fifth more in all.
set(FUZZ_RUNS
    document_body=22000=16384 column=180000=16384 sensor_file=40000=8192
    chart_settings=700000=4096 formula=24000=1024 number=130000=256 codepage=280000=4096
    collector_frame=150000=2888 acquisition=14000=4096 window_records=50000=2048
    sheet_settings=120000=4096 document_file=10000=16384
    page_part=60000=8192 splitter_record=100000=1024
    guide_archive=20000=8192 template_header=20000=1024 lab_types=20000=1024
    string_table=5000=4096 usb_models=20000=1024 profile=4000=2048 mime_lists=20000=2048
    settings_file=20000=4096 command_reply=100000=1024)
foreach(entry ${FUZZ_RUNS})
  string(REPLACE "=" ";" parts ${entry})
  list(GET parts 0 name)
  list(GET parts 1 runs)
  list(GET parts 2 maxlen)
  add_executable(fuzz_${name} ${FUZZ_DIR}/libfuzzer/Entry.cpp)
  target_compile_definitions(fuzz_${name} PRIVATE VANTREL_FUZZ_TARGET="${name}")
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(fuzz_${name} PRIVATE vantrel_fuzz_targets)
  # A hang (10 s for one input) or a single allocation above 256 MB counts
  # as a failure like a crash.
  add_test(NAME fuzz_${name}
           COMMAND fuzz_${name} -seed=1 -runs=${runs} -max_len=${maxlen} -timeout=10
                   -rss_limit_mb=2048 -malloc_limit_mb=256 -print_final_stats=1
                   -artifact_prefix=${FUZZ_CORPUS}/${name}- ${FUZZ_CORPUS}/${name})
  set_tests_properties(fuzz_${name} PROPERTIES FIXTURES_REQUIRED fuzz_corpus LABELS fuzz)
endforeach()

# The window targets, only where the window code is built (the sanitizer
# build of the whole tree with VANTREL_FUZZ): the page part read by a real
# page with its real windows. Their seed writer and their runs each start a
# display of their own; the window files the page reads through get the
# coverage the window-free libraries have (so each compiles on its own,
# without the library's precompiled header).
set(FUZZ_WINDOW_RUNS lab_page=2000=4096)
if(TARGET vantrel_gui)
  set_source_files_properties(
      ${CMAKE_SOURCE_DIR}/pages/gui/LabPage.cpp ${CMAKE_SOURCE_DIR}/pages/gui/Page.cpp
      ${CMAKE_SOURCE_DIR}/pages/gui/LabWnd.cpp ${CMAKE_SOURCE_DIR}/pages/gui/LabChart.cpp
      ${CMAKE_SOURCE_DIR}/pages/gui/LabGrid.cpp ${CMAKE_SOURCE_DIR}/pages/gui/LabMeter.cpp
      ${CMAKE_SOURCE_DIR}/pages/gui/LabSplitterWnd.cpp ${CMAKE_SOURCE_DIR}/pages/gui/SplitterWnd.cpp
      PROPERTIES COMPILE_OPTIONS -fsanitize=fuzzer-no-link SKIP_PRECOMPILE_HEADERS ON)
  add_library(vantrel_fuzz_windows STATIC ${FUZZ_DIR}/FuzzWindowTargets.cpp)
  target_link_libraries(vantrel_fuzz_windows PUBLIC vantrel_fuzz_targets vantrel_gui)
  set(with_display ${CMAKE_SOURCE_DIR}/tools/with-display.sh)

  add_executable(fuzz_window_seeds ${FUZZ_DIR}/libfuzzer/MakeSeeds.cpp)
  target_compile_definitions(fuzz_window_seeds PRIVATE VANTREL_FUZZ_WINDOWS)
  target_link_libraries(fuzz_window_seeds PRIVATE vantrel_fuzz_windows)
  add_test(NAME fuzz_window_seeds COMMAND ${with_display} $<TARGET_FILE:fuzz_window_seeds> ${FUZZ_CORPUS})
  set_tests_properties(fuzz_window_seeds PROPERTIES FIXTURES_SETUP fuzz_window_corpus LABELS fuzz)

  foreach(entry ${FUZZ_WINDOW_RUNS})
    string(REPLACE "=" ";" parts ${entry})
    list(GET parts 0 name)
    list(GET parts 1 runs)
    list(GET parts 2 maxlen)
    add_executable(fuzz_${name} ${FUZZ_DIR}/libfuzzer/Entry.cpp)
    target_compile_definitions(fuzz_${name} PRIVATE VANTREL_FUZZ_TARGET="${name}" VANTREL_FUZZ_WINDOWS)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${name} PRIVATE vantrel_fuzz_windows)
    add_test(NAME fuzz_${name}
             COMMAND ${with_display} $<TARGET_FILE:fuzz_${name}> -seed=1 -runs=${runs} -max_len=${maxlen}
                     -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=256 -print_final_stats=1
                     -artifact_prefix=${FUZZ_CORPUS}/${name}- ${FUZZ_CORPUS}/${name})
    set_tests_properties(fuzz_${name} PROPERTIES FIXTURES_REQUIRED fuzz_window_corpus LABELS fuzz)
  endforeach()
endif()
