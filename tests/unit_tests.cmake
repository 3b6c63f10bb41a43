# The unit and scenario tests on the scripted device, for the native build
# (tests/CMakeLists.txt) and the browser's (cmake/web.cmake) alike: their
# sources, in folders as src/ has its libraries, and what they link. Those
# that need a terminal are named apart, for the builds that have none.
file(GLOB_RECURSE ZENKAPUR_UNIT_TESTS CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/tests/bank/*_test.cc
  ${PROJECT_SOURCE_DIR}/tests/control/*_test.cc
  ${PROJECT_SOURCE_DIR}/tests/daily/*_test.cc
  ${PROJECT_SOURCE_DIR}/tests/display/*_test.cc
  ${PROJECT_SOURCE_DIR}/tests/guess/*_test.cc
  ${PROJECT_SOURCE_DIR}/tests/json/*_test.cc
  ${PROJECT_SOURCE_DIR}/tests/record/*_test.cc
  ${PROJECT_SOURCE_DIR}/tests/system/*_test.cc)
set(ZENKAPUR_TERMINAL_TESTS "/tests/(display/console/terminal/terminal_|system/posix/)[a-z_]*test\\.cc$")
set(ZENKAPUR_UNIT_TEST_LIBRARIES
  zenkapur_control zenkapur_record zenkapur_daily zenkapur_guess zenkapur_bank zenkapur_display
  zenkapur_state zenkapur_console zenkapur_json zenkapur_terminal zenkapur_windows zenkapur_browser
  zenkapur_system_posix zenkapur_support zenkapur_scripted GTest::gtest GTest::gtest_main)
set(ZENKAPUR_UNIT_TEST_DEFINITIONS SHIPPED_BANK="${PROJECT_SOURCE_DIR}/WORDS.DAT")
