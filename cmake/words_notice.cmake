# The word lists' notice, which goes with every copy of WORDS.DAT: the
# licence of WORDS.DAT in debian/copyright (kept there once, word for word as
# the word lists' own packages give it) as a plain text file.
#
# ZENKAPUR_WORDS_NOTICE is its path in the build tree. Whatever ships
# WORDS.DAT (cmake --install, the Debian package, the Windows zip, a web
# site) puts this file beside it under its own name, WORDS-NOTICE.txt.
set(ZENKAPUR_WORDS_NOTICE "${PROJECT_BINARY_DIR}/WORDS-NOTICE.txt")

set(copyright_file "${PROJECT_SOURCE_DIR}/debian/copyright")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${copyright_file}")
file(READ "${copyright_file}" copyright)

# A field's value: its first line and the continuation lines after it, each
# without its leading blank, a lone "." standing for an empty line.
function(zenkapur_copyright_field paragraph_start field out)
  string(FIND "${copyright}" "${paragraph_start}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "debian/copyright has no paragraph starting ${paragraph_start}")
  endif()
  string(SUBSTRING "${copyright}" ${at} -1 rest)
  string(REGEX MATCH "\n${field}: ([^\n]*(\n [^\n]*)*)" value "\n${rest}")
  if(NOT value)
    message(FATAL_ERROR "debian/copyright: no ${field} after ${paragraph_start}")
  endif()
  set(value "${CMAKE_MATCH_1}")
  string(REPLACE "\n " "\n" value "${value}")
  # Twice: of two "." lines in a row, one pass takes only the first, since
  # the line end between them is spent on it.
  string(REGEX REPLACE "\n\\.(\n|$)" "\n\n" value "${value}")
  string(REGEX REPLACE "\n\\.(\n|$)" "\n\n" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

zenkapur_copyright_field("\nFiles: WORDS.DAT\n" Comment comment)
# The stand-alone licence paragraph; its first line is the licence's name.
zenkapur_copyright_field("\n\nLicense: SCOWL\n" License licence)
string(REGEX REPLACE "^SCOWL\n" "" licence "${licence}")
set(ZENKAPUR_WORDS_NOTICE_TEXT "${comment}\n\n${licence}\n")
file(CONFIGURE OUTPUT "${ZENKAPUR_WORDS_NOTICE}" CONTENT "@ZENKAPUR_WORDS_NOTICE_TEXT@" @ONLY)
