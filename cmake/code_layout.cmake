# The game's code laid out for the memory of a waiting game, with GNU ld on
# Linux (cmake/waiting_layout.ld says how): each function in a section of
# its own, those nothing calls dropped, the rest in two parts, the relative
# relocations packed (a tenth of the table the loader reads at each start),
# and the functions of the libraries bound as it loads.
# ZenkapurLayOut(target) asks for it where the linker can.
include(CheckCXXSourceCompiles)

set(ZENKAPUR_LAYOUT_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/waiting_layout.ld)
set(ZENKAPUR_LAYOUT OFF)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU"
   AND NOT ZENKAPUR_SANITIZE AND NOT ZENKAPUR_FUZZ)
  set(CMAKE_REQUIRED_LINK_OPTIONS -Wl,--gc-sections -Wl,-T,${ZENKAPUR_LAYOUT_SCRIPT})
  check_cxx_source_compiles("int main() { return 0; }" ZENKAPUR_LINKER_LAYS_OUT)
  set(CMAKE_REQUIRED_LINK_OPTIONS -Wl,-z,pack-relative-relocs)
  check_cxx_source_compiles("int main() { return 0; }" ZENKAPUR_LINKER_PACKS_RELOCS)
  set(CMAKE_REQUIRED_LINK_OPTIONS -Wl,-z,now)
  check_cxx_source_compiles("int main() { return 0; }" ZENKAPUR_LINKER_BINDS_NOW)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(ZENKAPUR_LINKER_LAYS_OUT)
    set(ZENKAPUR_LAYOUT ON)
    add_compile_options(-ffunction-sections -fdata-sections)
  endif()
endif()

function(ZenkapurLayOut target)
  if(ZENKAPUR_LAYOUT)
    # Segments on 64 KiB, as the blocks are: where the loader places the
    # program anywhere on a page, the first part's pages would fall in one
    # block more every other start.
    target_link_options(${target} PRIVATE -Wl,--gc-sections -Wl,-T,${ZENKAPUR_LAYOUT_SCRIPT}
      -Wl,-z,max-page-size=0x10000)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${ZENKAPUR_LAYOUT_SCRIPT})
  endif()
  if(ZENKAPUR_LINKER_PACKS_RELOCS)
    target_link_options(${target} PRIVATE -Wl,-z,pack-relative-relocs)
  endif()
  # The C library's and ncurses' functions bound all at once as the loader
  # starts the game, which calls most of them before its first frame: one
  # pass over the table, where binding each at its first call costs a trip
  # through the resolver that saves and restores every register.
  if(ZENKAPUR_LINKER_BINDS_NOW)
    target_link_options(${target} PRIVATE -Wl,-z,now)
  endif()
endfunction()
