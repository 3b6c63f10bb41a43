# cmake -DCPACK=cpack -DWINDOWS_BUILD=... -DSOURCE_DIR=... -DNOTICE=... -DWORK=...
#       -P zip_contents.cmake
#
# Makes the Windows zip from the cross build, unpacks it, and fails unless it
# holds both programs, the word bank as committed with the word lists'
# notice beside it, the licence and the README, the texts with CR LF line
# ends only.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/unpacked")
execute_process(COMMAND "${CPACK}" -G ZIP -B "${WORK}" --config "${WINDOWS_BUILD}/CPackConfig.cmake"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack failed:\n${output}")
endif()
file(GLOB zips "${WORK}/*.zip")
list(LENGTH zips count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} zips: ${zips}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${zips}" WORKING_DIRECTORY "${WORK}/unpacked"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not unpack ${zips}")
endif()

get_filename_component(top "${zips}" NAME_WLE)
set(dir "${WORK}/unpacked/${top}")
file(GLOB_RECURSE held RELATIVE "${dir}" "${dir}/*")
list(SORT held)
set(want LICENSE.txt README.txt WORDS-NOTICE.txt WORDS.DAT zenkapur-bank.exe zenkapur.exe)
if(NOT held STREQUAL want)
  message(FATAL_ERROR "the zip holds [${held}], not [${want}]")
endif()

foreach(program zenkapur.exe zenkapur-bank.exe)
  file(READ "${dir}/${program}" head LIMIT 2 HEX)
  if(NOT head STREQUAL "4d5a")  # MZ
    message(FATAL_ERROR "${program} is no Windows program")
  endif()
endforeach()

file(SHA256 "${dir}/WORDS.DAT" shipped)
file(SHA256 "${SOURCE_DIR}/WORDS.DAT" committed)
if(NOT shipped STREQUAL committed)
  message(FATAL_ERROR "WORDS.DAT in the zip is not the committed bank")
endif()

foreach(text README.txt LICENSE.txt WORDS-NOTICE.txt)
  file(READ "${dir}/${text}" bytes HEX)
  # Every LF (0a) after a CR (0d), on a byte boundary, and at least one.
  string(REGEX MATCHALL "^(..)*0d0a" crlf "${bytes}")
  string(REPLACE "0d0a" "" bare "${bytes}")
  string(REGEX MATCH "^(..)*0a" lone "${bare}")
  if(NOT crlf OR lone)
    message(FATAL_ERROR "${text} has line ends other than CR LF")
  endif()
endforeach()

file(READ "${dir}/WORDS-NOTICE.txt" shipped)
string(REPLACE "\r\n" "\n" shipped "${shipped}")
file(READ "${NOTICE}" notice)
if(NOT shipped STREQUAL notice)
  message(FATAL_ERROR "WORDS-NOTICE.txt in the zip is not the word lists' notice ${NOTICE}")
endif()

# The README tells where the game is once the zip is unpacked.
file(READ "${dir}/README.txt" readme)
string(REGEX REPLACE "[\r\n ]+" " " readme "${readme}")
if(NOT readme MATCHES "The zip holds one folder, ${top}\\.")
  message(FATAL_ERROR "README.txt does not name the zip's folder ${top}")
endif()
