# Cross-building the Windows programs on Linux with MinGW-w64 (Debian:
# g++-mingw-w64-x86-64). Use with: cmake --toolchain cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZENKAPUR_MINGW_TRIPLE x86_64-w64-mingw32)
find_program(ZENKAPUR_MINGW_CXX ${ZENKAPUR_MINGW_TRIPLE}-g++)
if(NOT ZENKAPUR_MINGW_CXX)
  message(FATAL_ERROR "The Windows build needs MinGW-w64's ${ZENKAPUR_MINGW_TRIPLE}-g++, which is "
    "not installed (Debian package g++-mingw-w64-x86-64; tools/deps test installs it).")
endif()
set(CMAKE_C_COMPILER ${ZENKAPUR_MINGW_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${ZENKAPUR_MINGW_TRIPLE}-g++)
set(CMAKE_RC_COMPILER ${ZENKAPUR_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ZENKAPUR_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
