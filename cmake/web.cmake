# The browser build, included from the top level when building with
# cmake/emscripten.cmake: the game as a folder of static files (site/) that
# any static host serves as it is, a zip of it, and the browser's tests.
#
#   index.html     the page             zenkapur.js    the program's loader
#   *.js           the page's modules   zenkapur.wasm  the program
#   sw.js          the service worker, which keeps the site for playing offline
#   manifest.webmanifest, icon-192.png, icon-512.png   for installing it
#   font.bin       the VGA 8 x 16 glyphs of code page 437, 16 bytes each
#   FONT-NOTICE.txt   where the font comes from, and its notice
#   WORDS.DAT      the word bank        WORDS-NOTICE.txt  the word lists' notice
#   LICENSE.txt    the game's licence
#
# The notices are those of debian/copyright, where each is kept once.

# The game runs in the page's main thread: each wait unwinds to the browser
# (Asyncify) and awaits a promise. JS exceptions, as wasm-opt breaks wasm
# exceptions under Asyncify. The page starts each run in a fresh instance.
# Memory grows, as the record read back from local storage can be as large
# as the whole of the first memory.
# Asyncify keeps, in every function that may be on the stack when the
# program waits, the code that unwinds and rewinds it. It cannot see where
# an indirect call or a C++ runtime call through JS goes, so on its own it
# keeps that code in nearly every function, a third of the program. None of
# the functions named in cmake/asyncify_remove.json is ever on the stack at a
# wait, which comes only in the device's key read and the record's append:
# the C and C++ libraries' call neither back; the record's texts and lines
# (src/record/record.cc) call no device and no file; the page's exports, the
# JSON they make, the reading of the screen in words, the key translators,
# the device's drawing and the system's writing return without waiting. A
# function that comes to wait must leave the list; an export that does is
# marked "// waits" in the protocol.
# C++ exceptions are caught only where the game catches them: in RunProgram
# (the program's end, and memory running out) and ReadWordBankAhead (a bank
# refused before the screen is made). Elsewhere a call needs no landing pad,
# so none goes out through JS (invoke_*) to catch what it may throw: what an
# exception leaves behind there is only memory, dropped with the run's
# instance. That is two fifths of the program, and 3,400 calls through JS
# fewer before its first screen. Each catching function is kept from being
# inlined (a caller would not catch); the names are the linker's. A function
# that comes to catch must join them.
set(catching [[_Z10RunProgramRKNSt3__212basic_stringIcNS_11char_traitsIcEENS_9allocatorIcEEEE]]
  _Z17ReadWordBankAheadv)
list(JOIN catching "," catching)
# For the bytes of every first visit: -Oz; 64-bit integers handed to JS as
# BigInt, and text decoded by the browser's TextDecoder, both of which every
# browser with ES modules has, so no JS stands in for them.
# The exports are those the page protocol names; those it does not mark as
# waiting join the Asyncify list.
set(protocol "${PROJECT_SOURCE_DIR}/src/display/console/browser/browser_page.h")
set(remove_patterns "${PROJECT_SOURCE_DIR}/cmake/asyncify_remove.json")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${protocol}" "${remove_patterns}")
file(STRINGS "${protocol}" declarations REGEX "^[a-z].*[ *]zenkapur_[a-z_]+\\(")
set(exports "")
set(returning "")
set(returning_names "")
foreach(declaration IN LISTS declarations)
  string(REGEX REPLACE "^.*[ *](zenkapur_[a-z_]+)\\(.*$" "\\1" name "${declaration}")
  list(APPEND exports "_${name}")
  if(NOT declaration MATCHES "// waits")
    list(APPEND returning_names "${name}")
  endif()
endforeach()
# A pattern a name, but for one that a shorter one covers (zenkapur_key*
# covers zenkapur_key_buffer), which would match nothing of its own.
foreach(name IN LISTS returning_names)
  set(covered OFF)
  foreach(other IN LISTS returning_names)
    if(NOT other STREQUAL name AND name MATCHES "^${other}")
      set(covered ON)
    endif()
  endforeach()
  if(NOT covered)
    list(APPEND returning "\"${name}*\"")
  endif()
endforeach()
list(JOIN exports "," ZENKAPUR_WEB_EXPORTS)
file(READ "${remove_patterns}" remove_list)
string(REGEX REPLACE "][ \n]*$" "" remove_list "${remove_list}")
list(JOIN returning ", " returning)
set(remove_list_file "${CMAKE_BINARY_DIR}/asyncify_remove.json")
file(CONFIGURE OUTPUT "${remove_list_file}" CONTENT "${remove_list},\n ${returning}]\n" @ONLY)
target_link_libraries(zenkapur PRIVATE zenkapur_state zenkapur_record zenkapur_daily zenkapur_display
  zenkapur_json)
target_link_options(zenkapur PRIVATE
  -Oz -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sMALLOC=emmalloc -sALLOW_MEMORY_GROWTH
  -sASYNCIFY_REMOVE=@${remove_list_file} -sWASM_BIGINT -sTEXTDECODER=2
  -sMODULARIZE -sEXPORT_NAME=createZenkapur -sENVIRONMENT=web
  -sEXPORTED_FUNCTIONS=${ZENKAPUR_WEB_EXPORTS} -sEXPORTED_RUNTIME_METHODS=ccall,HEAPU8,UTF8ToString
  -sINCOMING_MODULE_JS_API=instantiateWasm,print,printErr,zenkapurPage
  "-sEXCEPTION_CATCHING_ALLOWED=[${catching}]")
set_property(TARGET zenkapur APPEND PROPERTY LINK_DEPENDS "${remove_list_file}")

# The font, made from two of Debian's console fonts of the VGA's 8 x 16
# glyphs (console-setup-linux, public domain): FullGreek has the double
# lines that the tables of the others map onto single ones; Uni2 adds the
# four accented letters that FullGreek lacks.
find_file(ZENKAPUR_WEB_FONT FullGreek-VGA16.psf.gz PATHS /usr/share/consolefonts NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
  REQUIRED)
find_file(ZENKAPUR_WEB_FONT_FALLBACK Uni2-VGA16.psf.gz PATHS /usr/share/consolefonts
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_program(ZENKAPUR_GZIP gzip REQUIRED)
add_executable(web_font tools/web_font.cc)
target_link_libraries(web_font PRIVATE zenkapur_console)
target_link_options(web_font PRIVATE -sNODERAWFS -sENVIRONMENT=node)

set(ZENKAPUR_SITE "${CMAKE_BINARY_DIR}/site")

# Each file of the site is copied alone to its own name there, by a rule
# that makes the folder first: no rule counts on another that runs at the
# same moment. DEPENDS defaults to the file copied. The zip takes the files
# in the order they are added. PAGE: a file of the page, put there without
# its comment lines (cmake/site_page.cmake).
set(ZENKAPUR_SITE_FILES)
function(zenkapur_site_file from to)
  cmake_parse_arguments(PARSE_ARGV 2 arg "PAGE" "" DEPENDS)
  if(NOT from MATCHES "^\\$<")
    cmake_path(ABSOLUTE_PATH from BASE_DIRECTORY "${PROJECT_SOURCE_DIR}")
  endif()
  if(NOT arg_DEPENDS)
    set(arg_DEPENDS "${from}")
  endif()
  set(put -E copy "${from}" "${ZENKAPUR_SITE}/${to}")
  if(arg_PAGE)
    set(put "-DFROM=${from}" "-DTO=${ZENKAPUR_SITE}/${to}" "-DMODULES=${ZENKAPUR_PAGE_MODULES}"
      -P "${PROJECT_SOURCE_DIR}/cmake/site_page.cmake")
    list(APPEND arg_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/site_page.cmake")
  endif()
  add_custom_command(OUTPUT "${ZENKAPUR_SITE}/${to}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${ZENKAPUR_SITE}"
    COMMAND "${CMAKE_COMMAND}" ${put}
    DEPENDS ${arg_DEPENDS})
  set(ZENKAPUR_SITE_FILES ${ZENKAPUR_SITE_FILES} "${to}" PARENT_SCOPE)
endfunction()

# The page: its modules, loaded as they are but for their comment lines (no
# bundling), every .js of its folder, and what installs it, with the icons
# made from the one the desktop menu shows.
set(page "${PROJECT_SOURCE_DIR}/src/display/console/browser")
file(GLOB page_modules CONFIGURE_DEPENDS RELATIVE "${page}" "${page}/*.js")
# The page's head asks for each of them (cmake/site_page.cmake).
list(JOIN page_modules "," ZENKAPUR_PAGE_MODULES)
list(TRANSFORM page_modules PREPEND "${page}/" OUTPUT_VARIABLE page_module_files)
zenkapur_site_file("${page}/index.html" index.html PAGE DEPENDS "${page}/index.html" ${page_module_files})
foreach(name IN ITEMS ${page_modules})
  zenkapur_site_file("${page}/${name}" ${name} PAGE)
endforeach()
zenkapur_site_file(src/display/console/browser/manifest.webmanifest manifest.webmanifest)
# Drawn without smoothing, as the game's own tiles are, they take three
# colours, which optipng packs into a palette of two bits a pixel: a
# fifth of the bytes of the smoothed ones.
find_program(ZENKAPUR_RSVG rsvg-convert REQUIRED)
find_program(ZENKAPUR_OPTIPNG optipng REQUIRED)
set(icons "${CMAKE_BINARY_DIR}/icons")
file(CONFIGURE OUTPUT "${icons}/crisp.css" CONTENT "* { shape-rendering: crispEdges; }\n")
foreach(size 192 512)
  add_custom_command(OUTPUT "${icons}/icon-${size}.png"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${icons}"
    COMMAND "${ZENKAPUR_RSVG}" -s "${icons}/crisp.css" -w ${size} -h ${size}
      -o "${icons}/drawn-${size}.png" "${PROJECT_SOURCE_DIR}/packaging/zenkapur.svg"
    COMMAND "${ZENKAPUR_OPTIPNG}" -quiet -o7 -strip all -clobber
      -out "${icons}/icon-${size}.png" "${icons}/drawn-${size}.png"
    DEPENDS "${PROJECT_SOURCE_DIR}/packaging/zenkapur.svg")
  zenkapur_site_file("${icons}/icon-${size}.png" icon-${size}.png)
endforeach()
zenkapur_site_file("$<TARGET_FILE:zenkapur>" zenkapur.js DEPENDS zenkapur)
zenkapur_site_file("$<TARGET_FILE_DIR:zenkapur>/zenkapur.wasm" zenkapur.wasm DEPENDS zenkapur)

set(fonts "${CMAKE_BINARY_DIR}/fonts")
add_custom_command(OUTPUT "${fonts}/font.bin"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${fonts}"
  COMMAND "${ZENKAPUR_GZIP}" -dc "${ZENKAPUR_WEB_FONT}" > "${fonts}/primary.psf"
  COMMAND "${ZENKAPUR_GZIP}" -dc "${ZENKAPUR_WEB_FONT_FALLBACK}" > "${fonts}/fallback.psf"
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} "$<TARGET_FILE:web_font>" "${fonts}/font.bin"
    "${fonts}/primary.psf" "${fonts}/fallback.psf"
  DEPENDS web_font "${ZENKAPUR_WEB_FONT}" "${ZENKAPUR_WEB_FONT_FALLBACK}"
  COMMENT "Making the page's font")
zenkapur_site_file("${fonts}/font.bin" font.bin)

# The page's stanza of debian/copyright tells of the font.
zenkapur_copyright_field("\nFiles: src/display/console/browser/*\n" Comment font_notice)
string(REGEX REPLACE "^[^\n]*\n[^\n]*\n\n" "" font_notice "${font_notice}")
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/FONT-NOTICE.txt" CONTENT "${font_notice}\n" @ONLY)
zenkapur_site_file("${CMAKE_BINARY_DIR}/FONT-NOTICE.txt" FONT-NOTICE.txt)
zenkapur_site_file(WORDS.DAT WORDS.DAT)
zenkapur_site_file("${ZENKAPUR_WORDS_NOTICE}" WORDS-NOTICE.txt)
zenkapur_site_file(LICENSE LICENSE.txt)

# The service worker keeps every file of the site but itself, under a name
# made from their contents (cmake/site_worker.cmake).
list(TRANSFORM ZENKAPUR_SITE_FILES PREPEND "${ZENKAPUR_SITE}/" OUTPUT_VARIABLE kept)
list(JOIN ZENKAPUR_SITE_FILES "," kept_names)
set(worker_template "${PROJECT_SOURCE_DIR}/src/display/console/browser/sw.js.in")
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/sw.js"
  COMMAND "${CMAKE_COMMAND}" "-DSITE=${ZENKAPUR_SITE}" "-DFILES=${kept_names}"
    "-DTEMPLATE=${worker_template}" "-DOUTPUT=${CMAKE_BINARY_DIR}/sw.js"
    -P "${PROJECT_SOURCE_DIR}/cmake/site_worker.cmake"
  DEPENDS ${kept} "${worker_template}" "${PROJECT_SOURCE_DIR}/cmake/site_worker.cmake"
    "${PROJECT_SOURCE_DIR}/cmake/site_page.cmake"
  COMMENT "Making the site's service worker")
zenkapur_site_file("${CMAKE_BINARY_DIR}/sw.js" sw.js)

# The zip of one commit is the same bytes wherever it is made: each entry
# dated from the commit, as the Windows zip is (cmake/web_zip.cmake).
set(ZENKAPUR_WEB_ZIP "${CMAKE_BINARY_DIR}/zenkapur-${PROJECT_VERSION}-web.zip")
list(TRANSFORM ZENKAPUR_SITE_FILES PREPEND "${ZENKAPUR_SITE}/" OUTPUT_VARIABLE site_paths)
list(JOIN ZENKAPUR_SITE_FILES "," site_names)
# A new commit changes the date, and the zip is made again.
set(source_date "${CMAKE_BINARY_DIR}/source-date.txt")
add_custom_target(zenkapur_source_date
  COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DSTAMP=${source_date}
    -P "${PROJECT_SOURCE_DIR}/cmake/source_date_stamp.cmake"
  BYPRODUCTS "${source_date}")
add_custom_command(OUTPUT "${ZENKAPUR_WEB_ZIP}"
  COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DSITE=${ZENKAPUR_SITE}
    -DZIP=${ZENKAPUR_WEB_ZIP} -DFILES=${site_names} -P "${PROJECT_SOURCE_DIR}/cmake/web_zip.cmake"
  DEPENDS ${site_paths} "${source_date}" "${PROJECT_SOURCE_DIR}/cmake/web_zip.cmake"
  COMMENT "Zipping the site")
add_custom_target(zenkapur_site ALL DEPENDS "${ZENKAPUR_WEB_ZIP}")
add_dependencies(zenkapur_site zenkapur_source_date)

# ---------------------------------------------------------------------------
# Tests: the unit and scenario tests on the scripted device, built for wasm
# and run under node, and the page end to end in headless chromium
# (tests/web; its playwright-core is installed there by tools/deps test).
if(NOT ZENKAPUR_TESTS)
  return()
endif()
enable_testing()

# GoogleTest from Debian's sources, built by emscripten too.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
foreach(library gtest gtest_main)
  target_compile_options(${library} PRIVATE -w)
endforeach()

add_subdirectory(tests/support)
# The terminal's own tests need a terminal, which wasm has not. The scripted
# system keeps the bank and the record in node's files, through the POSIX
# system.
include(tests/unit_tests.cmake)
list(FILTER ZENKAPUR_UNIT_TESTS EXCLUDE REGEX "${ZENKAPUR_TERMINAL_TESTS}")
add_executable(zenkapur_web_unit_tests ${ZENKAPUR_UNIT_TESTS})
target_link_libraries(zenkapur_web_unit_tests PRIVATE ${ZENKAPUR_UNIT_TEST_LIBRARIES})
target_compile_definitions(zenkapur_web_unit_tests PRIVATE ${ZENKAPUR_UNIT_TEST_DEFINITIONS})
# The real file system, through node, for the bank's tests.
target_link_options(zenkapur_web_unit_tests PRIVATE -sNODERAWFS -sENVIRONMENT=node
  -sALLOW_MEMORY_GROWTH)
# One ctest entry a test, web.unit.<suite>.<test>, each run under node.
include(GoogleTest)
gtest_discover_tests(zenkapur_web_unit_tests TEST_PREFIX web.unit. DISCOVERY_TIMEOUT 60)
# Every target of this build, the font's among them, kept to the folders.
include(tests/build/library_folders_test.cmake)

# playwright-core as pinned by tests/web/package-lock.json, installed there
# by tools/deps test (npm ci), never a browser of its own: the tests drive
# Debian's chromium (ZENKAPUR_CHROMIUM, else chromium on PATH). Each starts
# through modules.mjs, which skips it, with the reason, where the packages
# are not installed: the tests never reach the registry. One entry a test
# file, web.page.<file>, each with its own server and browser.
set(ZENKAPUR_WEB_TESTS "${PROJECT_SOURCE_DIR}/tests/web")
file(GLOB page_tests CONFIGURE_DEPENDS RELATIVE "${ZENKAPUR_WEB_TESTS}" "${ZENKAPUR_WEB_TESTS}/*.test.mjs")
foreach(file IN LISTS page_tests)
  string(REPLACE ".test.mjs" "" name "${file}")
  add_test(NAME web.page.${name} COMMAND "${ZENKAPUR_NODE}" modules.mjs --test "${file}"
    WORKING_DIRECTORY "${ZENKAPUR_WEB_TESTS}")
  set_tests_properties(web.page.${name} PROPERTIES LABELS e2e SKIP_RETURN_CODE 77
    ENVIRONMENT "ZENKAPUR_SITE=${ZENKAPUR_SITE}")
endforeach()

# The zip is the same bytes from any folder, dated from the commit.
add_test(NAME web.zip-reproducible
  COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DSITE=${ZENKAPUR_SITE}
    -DZIP=${ZENKAPUR_WEB_ZIP} -DFILES=${site_names} -DWORK=${CMAKE_BINARY_DIR}/zip-again
    -P "${PROJECT_SOURCE_DIR}/tests/web/zip_reproducible.cmake")

# The bench's floor in a browser (bench/floor_page.cc), a folder of its own.
set(ZENKAPUR_BENCH_FLOOR "${CMAKE_BINARY_DIR}/bench-floor")
add_executable(zenkapur_bench_floor EXCLUDE_FROM_ALL bench/floor_page.cc)
set_target_properties(zenkapur_bench_floor PROPERTIES OUTPUT_NAME floor
  RUNTIME_OUTPUT_DIRECTORY "${ZENKAPUR_BENCH_FLOOR}")
target_link_options(zenkapur_bench_floor PRIVATE -Oz -sENVIRONMENT=web)
add_custom_command(TARGET zenkapur_bench_floor POST_BUILD
  COMMAND "${CMAKE_COMMAND}" -E copy "${PROJECT_SOURCE_DIR}/bench/floor.html"
    "${ZENKAPUR_BENCH_FLOOR}/index.html")

# The bench's browser part, run by hand: it prints figures and is no test.
add_custom_target(zenkapur_bench_web
  COMMAND "${ZENKAPUR_NODE}" "${PROJECT_SOURCE_DIR}/bench/web.mjs" "${ZENKAPUR_SITE}"
    "${ZENKAPUR_BENCH_FLOOR}"
  DEPENDS zenkapur_site zenkapur_bench_floor USES_TERMINAL
  COMMENT "The browser's figures")
