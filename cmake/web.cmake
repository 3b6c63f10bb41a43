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
# The exports are those the page protocol names.
set(protocol "${PROJECT_SOURCE_DIR}/src/display/console/browser/browser_page.h")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${protocol}")
file(STRINGS "${protocol}" exports REGEX "^[a-z].*[ *]zenkapur_[a-z_]+\\(")
list(TRANSFORM exports REPLACE "^.*[ *](zenkapur_[a-z_]+)\\(.*$" "_\\1")
list(JOIN exports "," ZENKAPUR_WEB_EXPORTS)
target_link_libraries(zenkapur PRIVATE zenkapur_state zenkapur_record zenkapur_guess)
target_link_options(zenkapur PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sMALLOC=emmalloc -sALLOW_MEMORY_GROWTH
  -sMODULARIZE -sEXPORT_NAME=createZenkapur -sENVIRONMENT=web
  -sEXPORTED_FUNCTIONS=${ZENKAPUR_WEB_EXPORTS} -sEXPORTED_RUNTIME_METHODS=ccall,FS,HEAPU8,UTF8ToString
  -sFORCE_FILESYSTEM -sINCOMING_MODULE_JS_API=instantiateWasm,print,printErr,zenkapurPage)

# The font, made from two of Debian's console fonts of the VGA's 8 x 16
# glyphs (console-setup-linux, public domain): FullGreek has the double
# lines that the tables of the others map onto single ones; Uni2 adds the
# four accented letters that FullGreek lacks.
find_file(ZENKAPUR_WEB_FONT FullGreek-VGA16.psf.gz PATHS /usr/share/consolefonts NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
  REQUIRED)
find_file(ZENKAPUR_WEB_FONT_FALLBACK Uni2-VGA16.psf.gz PATHS /usr/share/consolefonts
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_program(ZENKAPUR_GZIP gzip REQUIRED)
add_executable(web_font tools/web_font.cc src/display/console/cp437.cc)
target_link_libraries(web_font PRIVATE zenkapur_text)
target_link_options(web_font PRIVATE -sNODERAWFS -sENVIRONMENT=node)

set(ZENKAPUR_SITE "${CMAKE_BINARY_DIR}/site")
set(fonts "${CMAKE_BINARY_DIR}/fonts")
add_custom_command(OUTPUT "${ZENKAPUR_SITE}/font.bin"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${fonts}" "${ZENKAPUR_SITE}"
  COMMAND "${ZENKAPUR_GZIP}" -dc "${ZENKAPUR_WEB_FONT}" > "${fonts}/primary.psf"
  COMMAND "${ZENKAPUR_GZIP}" -dc "${ZENKAPUR_WEB_FONT_FALLBACK}" > "${fonts}/fallback.psf"
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} "$<TARGET_FILE:web_font>" "${ZENKAPUR_SITE}/font.bin"
    "${fonts}/primary.psf" "${fonts}/fallback.psf"
  DEPENDS web_font "${ZENKAPUR_WEB_FONT}" "${ZENKAPUR_WEB_FONT_FALLBACK}"
  COMMENT "Making the page's font")

# The page: its modules, loaded as they are (no build step), and what
# installs it.
set(ZENKAPUR_PAGE_FILES index.html main.js run.js screen.js words.js keyboard.js record.js input.js
  offline.js manifest.webmanifest)
# The icons, from the one the desktop menu shows.
find_program(ZENKAPUR_RSVG rsvg-convert REQUIRED)
set(icons)
foreach(size 192 512)
  add_custom_command(OUTPUT "${ZENKAPUR_SITE}/icon-${size}.png"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${ZENKAPUR_SITE}"
    COMMAND "${ZENKAPUR_RSVG}" -w ${size} -h ${size} -o "${ZENKAPUR_SITE}/icon-${size}.png"
      "${PROJECT_SOURCE_DIR}/packaging/zenkapur.svg"
    DEPENDS "${PROJECT_SOURCE_DIR}/packaging/zenkapur.svg")
  list(APPEND icons "${ZENKAPUR_SITE}/icon-${size}.png")
endforeach()
# What the service worker keeps: every file of the site but itself.
set(ZENKAPUR_KEPT_FILES ${ZENKAPUR_PAGE_FILES} icon-192.png icon-512.png zenkapur.js zenkapur.wasm
  font.bin FONT-NOTICE.txt WORDS.DAT WORDS-NOTICE.txt LICENSE.txt)
set(ZENKAPUR_SITE_FILES ${ZENKAPUR_KEPT_FILES} sw.js)

# The page's stanza of debian/copyright tells of the font.
zenkapur_copyright_field("\nFiles: src/display/console/browser/*\n" Comment font_notice)
string(REGEX REPLACE "^[^\n]*\n[^\n]*\n\n" "" font_notice "${font_notice}")
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/FONT-NOTICE.txt" CONTENT "${font_notice}\n" @ONLY)
set(copies)
set(page_pairs)
foreach(name IN LISTS ZENKAPUR_PAGE_FILES)
  list(APPEND page_pairs "src/display/console/browser/${name}:${name}")
endforeach()
foreach(pair IN ITEMS ${page_pairs} "WORDS.DAT:WORDS.DAT"
    "LICENSE:LICENSE.txt" "${ZENKAPUR_WORDS_NOTICE}:WORDS-NOTICE.txt"
    "${CMAKE_BINARY_DIR}/FONT-NOTICE.txt:FONT-NOTICE.txt")
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  cmake_path(ABSOLUTE_PATH from BASE_DIRECTORY "${PROJECT_SOURCE_DIR}")
  add_custom_command(OUTPUT "${ZENKAPUR_SITE}/${to}"
    COMMAND "${CMAKE_COMMAND}" -E copy "${from}" "${ZENKAPUR_SITE}/${to}"
    DEPENDS "${from}")
  list(APPEND copies "${ZENKAPUR_SITE}/${to}")
endforeach()
add_custom_command(OUTPUT "${ZENKAPUR_SITE}/zenkapur.js" "${ZENKAPUR_SITE}/zenkapur.wasm"
  COMMAND "${CMAKE_COMMAND}" -E copy "$<TARGET_FILE:zenkapur>"
    "$<TARGET_FILE_DIR:zenkapur>/zenkapur.wasm" "${ZENKAPUR_SITE}"
  DEPENDS zenkapur)

list(TRANSFORM ZENKAPUR_KEPT_FILES PREPEND "${ZENKAPUR_SITE}/" OUTPUT_VARIABLE kept)
list(JOIN ZENKAPUR_KEPT_FILES "," kept_names)
add_custom_command(OUTPUT "${ZENKAPUR_SITE}/sw.js"
  COMMAND "${CMAKE_COMMAND}" "-DSITE=${ZENKAPUR_SITE}" "-DFILES=${kept_names}"
    "-DTEMPLATE=${PROJECT_SOURCE_DIR}/src/display/console/browser/sw.js.in" "-DOUTPUT=${ZENKAPUR_SITE}/sw.js"
    -P "${PROJECT_SOURCE_DIR}/cmake/site_worker.cmake"
  DEPENDS ${kept} "${PROJECT_SOURCE_DIR}/src/display/console/browser/sw.js.in" "${PROJECT_SOURCE_DIR}/cmake/site_worker.cmake"
  COMMENT "Making the site's service worker")

set(ZENKAPUR_WEB_ZIP "${CMAKE_BINARY_DIR}/zenkapur-${PROJECT_VERSION}-web.zip")
add_custom_command(OUTPUT "${ZENKAPUR_WEB_ZIP}"
  COMMAND "${CMAKE_COMMAND}" -E tar cf "${ZENKAPUR_WEB_ZIP}" --format=zip --mtime=2026-01-01
    -- ${ZENKAPUR_SITE_FILES}
  WORKING_DIRECTORY "${ZENKAPUR_SITE}"
  DEPENDS ${copies} ${icons} "${ZENKAPUR_SITE}/sw.js" "${ZENKAPUR_SITE}/zenkapur.js"
    "${ZENKAPUR_SITE}/font.bin"
  COMMENT "Zipping the site")
add_custom_target(zenkapur_site ALL DEPENDS "${ZENKAPUR_WEB_ZIP}")

# ---------------------------------------------------------------------------
# Tests: the unit and scenario tests on the scripted device, built for wasm
# and run under node, and the page end to end in headless chromium
# (tests/web; its playwright-core is installed there by npm ci).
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
# The terminal's own tests need a terminal, which wasm has not.
file(GLOB ZENKAPUR_WEB_UNIT_TESTS CONFIGURE_DEPENDS
  tests/console/*.cc tests/bank/*.cc tests/guess/*.cc tests/display/*.cc tests/control/*.cc)
list(FILTER ZENKAPUR_WEB_UNIT_TESTS EXCLUDE REGEX "/tests/console/terminal_[a-z_]*test\\.cc$")
add_executable(zenkapur_web_unit_tests ${ZENKAPUR_WEB_UNIT_TESTS} tests/support/screen_text.cc)
target_include_directories(zenkapur_web_unit_tests PRIVATE tests)
# The record as a file, as the tests of the record and of the games read it
# back; linked first, it takes the place of the page's form.
add_library(zenkapur_web_record_file STATIC src/record/record_file_posix.cc)
target_link_libraries(zenkapur_web_record_file PUBLIC zenkapur_record PRIVATE zenkapur_console)
target_link_libraries(zenkapur_web_unit_tests PRIVATE zenkapur_web_record_file
  zenkapur_control zenkapur_guess zenkapur_bank zenkapur_display zenkapur_state zenkapur_console
  zenkapur_terminal zenkapur_windows zenkapur_browser
  zenkapur_scripted GTest::gtest GTest::gtest_main)
target_compile_definitions(zenkapur_web_unit_tests PRIVATE
  GOLDEN_DIR="${PROJECT_SOURCE_DIR}/tests/goldens")
# The real file system, through node, for the bank's tests.
target_link_options(zenkapur_web_unit_tests PRIVATE -sNODERAWFS -sENVIRONMENT=node
  -sALLOW_MEMORY_GROWTH)
# One ctest entry a test, web.unit.<suite>.<test>, each run under node.
include(GoogleTest)
gtest_discover_tests(zenkapur_web_unit_tests TEST_PREFIX web.unit. DISCOVERY_TIMEOUT 60)

# playwright-core as pinned by tests/web/package-lock.json, never a browser
# of its own: the tests drive Debian's chromium (ZENKAPUR_CHROMIUM, else
# chromium on PATH).
find_program(ZENKAPUR_NPM npm REQUIRED)
set(ZENKAPUR_WEB_TESTS "${PROJECT_SOURCE_DIR}/tests/web")
add_test(NAME web.npm_ci
  COMMAND "${ZENKAPUR_NPM}" ci --ignore-scripts --no-audit --no-fund --loglevel=error
  WORKING_DIRECTORY "${ZENKAPUR_WEB_TESTS}")
set_tests_properties(web.npm_ci PROPERTIES FIXTURES_SETUP web_modules
  ENVIRONMENT "PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1")
# One entry a test file, web.page.<file>, each with its own server and
# browser.
file(GLOB page_tests CONFIGURE_DEPENDS RELATIVE "${ZENKAPUR_WEB_TESTS}" "${ZENKAPUR_WEB_TESTS}/*.test.mjs")
foreach(file IN LISTS page_tests)
  string(REPLACE ".test.mjs" "" name "${file}")
  add_test(NAME web.page.${name} COMMAND "${ZENKAPUR_NODE}" --test "${file}"
    WORKING_DIRECTORY "${ZENKAPUR_WEB_TESTS}")
  set_tests_properties(web.page.${name} PROPERTIES FIXTURES_REQUIRED web_modules LABELS e2e
    ENVIRONMENT "ZENKAPUR_SITE=${ZENKAPUR_SITE}")
endforeach()

# The bench's browser part, run by hand: it prints figures and is no test.
add_custom_target(zenkapur_bench_web
  COMMAND "${ZENKAPUR_NODE}" "${PROJECT_SOURCE_DIR}/bench/web.mjs" "${ZENKAPUR_SITE}"
  DEPENDS zenkapur_site USES_TERMINAL
  COMMENT "The browser's figures")
