# The Windows build, included from the top level when cross-building with
# cmake/mingw-w64-x86_64.cmake: each program statically linked, so that it
# runs alone on Windows 10 and later, and a zip (cpack, or the package
# target) of both programs with the word bank and its notice, the licence and
# a README.txt, the texts with CR LF line ends.

# No link time in the PE header: the same source makes the same programs.
foreach(program zenkapur zenkapur-bank)
  target_link_options(${program} PRIVATE -static -Wl,--no-insert-timestamp)
endforeach()

# A copy of a text file with CR LF line ends, made again whenever it changes;
# with CONFIGURE, its @VARIABLES@ replaced.
function(zenkapur_crlf_copy source target)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
  file(READ "${source}" text)
  if(ARGV2 STREQUAL CONFIGURE)
    string(CONFIGURE "${text}" text @ONLY)
  endif()
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${target}" "${text}")
endfunction()

set(ZENKAPUR_ZIP_TEXTS "${CMAKE_CURRENT_BINARY_DIR}/zip")
set(ZENKAPUR_ZIP_FOLDER "zenkapur-${PROJECT_VERSION}-windows-x86_64")
zenkapur_crlf_copy("${PROJECT_SOURCE_DIR}/packaging/README.txt" "${ZENKAPUR_ZIP_TEXTS}/README.txt" CONFIGURE)
install(TARGETS zenkapur zenkapur-bank RUNTIME DESTINATION .)
zenkapur_crlf_copy("${PROJECT_SOURCE_DIR}/LICENSE" "${ZENKAPUR_ZIP_TEXTS}/LICENSE.txt")
zenkapur_crlf_copy("${ZENKAPUR_WORDS_NOTICE}" "${ZENKAPUR_ZIP_TEXTS}/WORDS-NOTICE.txt")
install(FILES WORDS.DAT "${ZENKAPUR_ZIP_TEXTS}/WORDS-NOTICE.txt" "${ZENKAPUR_ZIP_TEXTS}/README.txt"
              "${ZENKAPUR_ZIP_TEXTS}/LICENSE.txt" DESTINATION .)

set(CPACK_PACKAGE_NAME zenkapur)
set(CPACK_PACKAGE_VENDOR ZenKAPur)
set(CPACK_PACKAGE_FILE_NAME "${ZENKAPUR_ZIP_FOLDER}")
set(CPACK_GENERATOR ZIP)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
# Every file in the zip carries the time of the last commit, so that the
# zip of one commit is the same wherever and whenever it is made.
configure_file("${PROJECT_SOURCE_DIR}/cmake/cpack_source_date.cmake.in"
  "${CMAKE_CURRENT_BINARY_DIR}/cpack_source_date.cmake" @ONLY)
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_BINARY_DIR}/cpack_source_date.cmake")
include(CPack)

# The word of the day's table as this build reckons it, for the Wine tests
# (tests/wine); not in the zip.
add_executable(zenkapur_day_words tests/wine/day_words.cc)
target_include_directories(zenkapur_day_words PRIVATE tests)
target_link_libraries(zenkapur_day_words PRIVATE zenkapur_daily)
target_link_options(zenkapur_day_words PRIVATE -static)
