# cmake -DNM=nm -DGAME=... -DBANK_TOOL=... -DTESTS=... -P program_contents.cmake
#
# Reads the symbol tables with nm and fails when a program holds what it
# must not: the game the scripted device or the console's test entry points,
# the bank tool anything of the console or its terminal.

set(test_support "ScriptedDevice|ScriptDone|ScreenRowText|ResetConsole\\(|[^A-Za-z_]Screen\\(\\)")
set(console "SetTextMode|PollKey|HelpKeyCheck|FailureReport|ConsoleShutdown|ClockSeconds|TerminalDevice|KeyDecoder|Cp437|[^A-Za-z_]initscr|[^A-Za-z_]setupterm")

set(failures "")

function(symbols_of program out)
  execute_process(COMMAND "${NM}" -C "${program}"
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR listing STREQUAL "")
    message(FATAL_ERROR "nm read no symbols from ${program}: ${errors}")
  endif()
  set(${out} "${listing}" PARENT_SCOPE)
endfunction()

# Each line of `listing` whose symbol matches `pattern`.
function(matching listing pattern out)
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(found "")
  foreach(line IN LISTS lines)
    if(line MATCHES "${pattern}")
      string(APPEND found "    ${line}\n")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

function(expect_none program listing pattern what)
  matching("${listing}" "${pattern}" found)
  if(NOT found STREQUAL "")
    set(failures "${failures}${program} contains ${what}:\n${found}" PARENT_SCOPE)
  endif()
endfunction()

function(expect_some program listing pattern what)
  matching("${listing}" "${pattern}" found)
  if(found STREQUAL "")
    set(failures "${failures}${program} shows no ${what}: the check cannot see it\n" PARENT_SCOPE)
  endif()
endfunction()

symbols_of("${GAME}" game)
symbols_of("${BANK_TOOL}" tool)
symbols_of("${TESTS}" tests)

expect_some("${TESTS}" "${tests}" "${test_support}" "scripted device")
expect_some("${GAME}" "${game}" "${console}" "console")
expect_none("${GAME}" "${game}" "${test_support}" "test support")
expect_none("${BANK_TOOL}" "${tool}" "${console}" "console code")
expect_none("${BANK_TOOL}" "${tool}" "${test_support}" "test support")

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}")
endif()
