# Makes the lab-type folders of each template root below DEST, one per line
# of the root's "sequence.txt" (UTF-8 with its byte-order mark), so every
# tab of the new-experiment dialog names a folder:
#   cmake -DSHIPPED=<source>/shipped -DDEST=<program folder> -P MakeTemplateFolders.cmake
file(GLOB lists "${SHIPPED}/*/sequence.txt")
foreach(list IN LISTS lists)
  get_filename_component(root "${list}" DIRECTORY)
  get_filename_component(root "${root}" NAME)
  file(STRINGS "${list}" lines ENCODING UTF-8)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "\r$" "" line "${line}")
    if(NOT line STREQUAL "")
      file(MAKE_DIRECTORY "${DEST}/${root}/${line}")
    endif()
  endforeach()
endforeach()
