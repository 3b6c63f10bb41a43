# One folder, one library: each library of the game built from its own
# folder alone, and that folder named after it; and no target outside src/
# (a tool, a test, the page's font, whichever file defines it) building a
# source of the game's libraries. Included by the native build's tests and
# by the browser build (cmake/web.cmake), once their targets are made.
set(library_lines "")
set(other_lines "")
set(game_folder "${PROJECT_SOURCE_DIR}/src")
set(folders "${PROJECT_SOURCE_DIR}")
while(folders)
  list(POP_FRONT folders folder)
  get_property(below DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
  list(APPEND folders ${below})
  get_property(targets DIRECTORY "${folder}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "_LIBRARY$|^EXECUTABLE$")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    if(NOT sources)
      set(sources "")
    endif()
    list(JOIN sources "|" sources)
    cmake_path(IS_PREFIX game_folder "${folder}" NORMALIZE inside)
    if(inside AND type MATCHES "_LIBRARY$")
      string(APPEND library_lines "${target}|${folder}|${sources}\n")
    else()
      string(APPEND other_lines "${target}|${folder}|${sources}\n")
    endif()
  endforeach()
endwhile()
file(WRITE "${CMAKE_BINARY_DIR}/library-folders/libraries.txt" "${library_lines}")
file(WRITE "${CMAKE_BINARY_DIR}/library-folders/others.txt" "${other_lines}")
get_target_property(program_sources zenkapur SOURCES)
list(TRANSFORM program_sources PREPEND "${PROJECT_SOURCE_DIR}/")
add_test(NAME build.library-folders
  COMMAND ${CMAKE_COMMAND}
          -DLIBRARIES=${CMAKE_BINARY_DIR}/library-folders/libraries.txt
          -DOTHERS=${CMAKE_BINARY_DIR}/library-folders/others.txt
          -DSOURCE_ROOT=${PROJECT_SOURCE_DIR}/src
          "-DPROGRAM_SOURCES=${program_sources}"
          -P ${PROJECT_SOURCE_DIR}/tests/build/library_folders.cmake)
