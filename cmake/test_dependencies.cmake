# The libraries the tests build on, looked for before any test target is
# made, so that a system without them is told what is missing and how to
# build the game without its tests.
pkg_check_modules(ZENKAPUR_VTERM_CHECK QUIET vterm)
find_package(GTest QUIET)
set(missing)
if(NOT ZENKAPUR_VTERM_CHECK_FOUND)
  list(APPEND missing "libvterm (pkg-config module vterm, Debian package libvterm-dev)")
endif()
if(NOT GTest_FOUND)
  list(APPEND missing "GoogleTest (CMake package GTest, Debian package libgtest-dev)")
endif()
if(missing)
  list(JOIN missing " and " missing)
  message(FATAL_ERROR
    "The tests need ${missing}, not found on this system. Install it "
    "(on Debian and its derivatives: tools/deps test), or build the game and "
    "the bank tool without the tests:\n"
    "  cmake -S . -B build -DZENKAPUR_TESTS=OFF")
endif()
