# Every header of the program, each compiled as the only include of a
# translation unit of its own: `cmake --build <dir> --target
# vantrel_header_check`. The checked builds compile eight sources to a unit,
# where a declaration that an earlier file of the unit happened to make
# hides a missing one; the user's build (one source a unit) then fails.
# Headers of the tests and the benchmarks are left out; every other folder
# of the tree is in, whatever its name, except build folders.
set(VANTREL_HEADER_CHECK_DIR ${CMAKE_BINARY_DIR}/header_check)
file(GLOB top_entries LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/*)
set(header_check_sources)
foreach(entry ${top_entries})
  if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${entry} OR entry MATCHES "^(\\..*|tests|bench)$"
     OR EXISTS ${CMAKE_SOURCE_DIR}/${entry}/CMakeCache.txt)
    continue()
  endif()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${entry}/*.h)
  foreach(header ${headers})
    string(REGEX REPLACE "[/.]" "_" unit ${header})
    # Written only when the text changes, so a new configure compiles nothing again.
    file(CONFIGURE OUTPUT ${VANTREL_HEADER_CHECK_DIR}/${unit}.cpp CONTENT "#include \"${header}\"\n" @ONLY)
    list(APPEND header_check_sources ${VANTREL_HEADER_CHECK_DIR}/${unit}.cpp)
  endforeach()
endforeach()
add_library(vantrel_header_check OBJECT EXCLUDE_FROM_ALL ${header_check_sources})
# One header a unit, none precompiled: the point is what each header brings.
set_target_properties(vantrel_header_check PROPERTIES UNITY_BUILD OFF DISABLE_PRECOMPILE_HEADERS ON)
target_compile_options(vantrel_header_check PRIVATE -O0 -g0)
# The program's include paths and the libraries' headers, but none of its
# own libraries: those would have to build first, and a broken header stops
# their build before this check could name it. (wxWidgets' paths and
# definitions are set for the whole tree.)
target_include_directories(vantrel_header_check PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
target_link_libraries(vantrel_header_check PRIVATE PkgConfig::MUPARSER PkgConfig::UUID PkgConfig::GTK3
                      PkgConfig::LIBZIP PkgConfig::GIO PkgConfig::LIBUSB OpenSSL::Crypto Threads::Threads)
