# cmake -DLIBRARIES=<file> -DOTHERS=<file> -DSOURCE_ROOT=<src> -DPROGRAM_SOURCES=<list>
#   -P library_folders.cmake
#
# One folder, one library: fails when a library of the game takes a source
# from outside its folder or from a folder of another library, when its
# folder is not named after it (zenkapur_X in a folder X, or zenkapur_P_X in
# a folder X below P, where two leaves share a name) or holds a second
# library, and when a file under src/ lies in no library's folder (the
# game's own sources aside, which src/ holds alone), and when a target
# outside src/ builds a file under it other than the game's own sources.
# LIBRARIES holds a line for each library under src/, OTHERS for every other
# target: its name, its folder and its sources, separated by "|".
cmake_minimum_required(VERSION 3.25)

file(STRINGS "${LIBRARIES}" lines)
if(lines STREQUAL "")
  message(FATAL_ERROR "${LIBRARIES} names no library: the check cannot see them")
endif()

set(failures "")
set(folders "")
foreach(line IN LISTS lines)
  string(REPLACE "|" ";" fields "${line}")
  list(POP_FRONT fields name folder)
  list(REMOVE_ITEM fields "")
  list(APPEND folders "${folder}")
  set(sources_of_${name} ${fields})
  set(folder_of_${name} "${folder}")
  list(APPEND names ${name})
endforeach()

# The library folder a path lies in: the deepest folder of a library above it.
function(library_folder_of path out)
  set(found "")
  foreach(folder IN LISTS folders)
    cmake_path(IS_PREFIX folder "${path}" NORMALIZE inside)
    if(inside)
      string(LENGTH "${folder}" length)
      string(LENGTH "${found}" found_length)
      if(length GREATER found_length)
        set(found "${folder}")
      endif()
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

foreach(name IN LISTS names)
  set(folder "${folder_of_${name}}")
  cmake_path(GET folder FILENAME leaf)
  cmake_path(GET folder PARENT_PATH parent)
  cmake_path(GET parent FILENAME parent_leaf)
  if(NOT name STREQUAL "zenkapur_${leaf}" AND NOT name STREQUAL "zenkapur_${parent_leaf}_${leaf}")
    string(APPEND failures "${name} is built in ${folder}, a folder not named after it\n")
  endif()
  list(FIND folders "${folder}" first)
  list(FIND names ${name} index)
  if(NOT first EQUAL index)
    string(APPEND failures "${name} shares ${folder} with another library\n")
  endif()
  foreach(source IN LISTS sources_of_${name})
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${folder}" NORMALIZE)
    library_folder_of("${source}" home)
    if(NOT home STREQUAL folder)
      if(home STREQUAL "")
        set(home "no library's folder")
      endif()
      string(APPEND failures "${name} (${folder}) builds ${source}, which lies in ${home}\n")
    endif()
  endforeach()
endforeach()

file(STRINGS "${OTHERS}" others)
foreach(line IN LISTS others)
  string(REPLACE "|" ";" fields "${line}")
  list(POP_FRONT fields name folder)
  list(REMOVE_ITEM fields "")
  foreach(source IN LISTS fields)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${folder}" NORMALIZE)
    cmake_path(IS_PREFIX SOURCE_ROOT "${source}" NORMALIZE in_game)
    if(in_game AND NOT source IN_LIST PROGRAM_SOURCES)
      library_folder_of("${source}" home)
      string(APPEND failures "${name} (${folder}) builds ${source}, which is the library's of ${home}\n")
    endif()
  endforeach()
endforeach()

file(GLOB_RECURSE files LIST_DIRECTORIES false "${SOURCE_ROOT}/*")
foreach(file IN LISTS files)
  if(file IN_LIST PROGRAM_SOURCES OR file MATCHES "/CMakeLists\\.txt$")
    continue()
  endif()
  cmake_path(GET file PARENT_PATH parent)
  if(NOT parent IN_LIST folders)
    string(APPEND failures "${file} lies in ${parent}, which holds no library\n")
  endif()
endforeach()

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "Libraries outside their folders:\n${failures}")
endif()
list(LENGTH names count)
message(STATUS "${count} libraries, each in a folder of its own")
