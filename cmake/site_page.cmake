# Puts a file of the page into the site without the lines that are only a
# comment (cmake -P, FROM and TO; or included, with FROM and TO set): the
# `//` lines, and in HTML the `/* */` blocks of its style. Every first visit
# fetches these bytes; the sources keep the words.
file(READ "${FROM}" text)
string(REGEX REPLACE "\n[ \t]*//[^\n]*" "" text "${text}")
string(REGEX REPLACE "^[ \t]*//[^\n]*\n" "" text "${text}")
if(FROM MATCHES "\\.html$")
  string(REGEX REPLACE "\n[ \t]*/\\*([^*]|\\*+[^*/])*\\*+/" "" text "${text}")
endif()
file(WRITE "${TO}" "${text}")
