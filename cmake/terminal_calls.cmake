# The terminal device waits through ppoll() and draws into a memfd_create()
# file where the system has them (Linux), and otherwise through pselect()
# and a temporary file, on POSIX calls alone. ZENKAPUR_PORTABLE takes the
# POSIX way here too, so that it is built and tested where the tests run.
option(ZENKAPUR_PORTABLE "Build the terminal device on POSIX calls alone, without Linux's" OFF)

if(NOT ZENKAPUR_PORTABLE)
  include(CheckSymbolExists)
  set(CMAKE_REQUIRED_DEFINITIONS -D_GNU_SOURCE)
  check_symbol_exists(ppoll "poll.h;signal.h" ZENKAPUR_HAVE_PPOLL)
  check_symbol_exists(memfd_create "sys/mman.h" ZENKAPUR_HAVE_MEMFD_CREATE)
  unset(CMAKE_REQUIRED_DEFINITIONS)
  foreach(call IN ITEMS PPOLL MEMFD_CREATE)
    if(ZENKAPUR_HAVE_${call})
      target_compile_definitions(zenkapur_terminal PRIVATE ZENKAPUR_HAVE_${call})
    endif()
  endforeach()
endif()
