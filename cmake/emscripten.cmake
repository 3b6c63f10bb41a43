# The browser build with Debian's emscripten. Use with:
#   cmake --toolchain cmake/emscripten.cmake -S . -B build-web
# emcmake is not needed, and not used: the flag it gives node is refused by
# Node 20. The emscripten of Debian 12 needs acorn from NODE_PATH at every
# link, and node run without its experimental fetch to load what it makes.
set(ZENKAPUR_EMSCRIPTEN_PLATFORM /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
if(NOT EXISTS "${ZENKAPUR_EMSCRIPTEN_PLATFORM}")
  message(FATAL_ERROR "The browser build needs Debian's emscripten, which is not installed "
    "(${ZENKAPUR_EMSCRIPTEN_PLATFORM} is missing). Install it with tools/deps web.")
endif()
include("${ZENKAPUR_EMSCRIPTEN_PLATFORM}")

find_program(ZENKAPUR_NODE NAMES node nodejs)
if(NOT ZENKAPUR_NODE)
  message(FATAL_ERROR "The browser build needs node, which is not installed. Install it with "
    "tools/deps web.")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR "${ZENKAPUR_NODE};--no-experimental-fetch"
  CACHE STRING "How a program of this build is run" FORCE)
set(ENV{NODE_PATH} /usr/share/nodejs)
foreach(step COMPILER LINKER)
  set(CMAKE_CXX_${step}_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs")
endforeach()

# Small by default: the whole site is fetched at every visit.
set(CMAKE_BUILD_TYPE MinSizeRel CACHE STRING "The kind of build")
