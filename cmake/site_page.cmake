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
# In the page, the one module preload hint stands for a hint for each of its
# modules (MODULES, comma-separated) but main.js, which the page names.
if(FROM MATCHES "\\.html$" AND DEFINED MODULES)
  string(REPLACE "," ";" modules "${MODULES}")
  list(REMOVE_ITEM modules main.js)
  set(hints "")
  foreach(module IN LISTS modules)
    string(APPEND hints "<link rel=modulepreload href=${module}>\n")
  endforeach()
  string(REPLACE "<link rel=modulepreload href=MODULE>\n" "${hints}" text "${text}")
endif()
file(WRITE "${TO}" "${text}")
