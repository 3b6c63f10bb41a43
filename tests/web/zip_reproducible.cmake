# cmake -DSOURCE_DIR=... -DSITE=... -DZIP=... -DFILES=a,b,... -DWORK=... -P zip_reproducible.cmake
#
# The site's zip of one commit is the same bytes whatever folder it is made
# in and whenever its files were copied: the site copied to another folder,
# its files touched, zipped again, gives the built zip; and each of its
# entries carries the commit's time.
set(FILES_GIVEN "${FILES}")
string(REPLACE "," ";" FILES "${FILES}")
file(REMOVE_RECURSE "${WORK}")
set(other "${WORK}/elsewhere/site")
file(MAKE_DIRECTORY "${other}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 2)
foreach(name IN LISTS FILES)
  file(COPY_FILE "${SITE}/${name}" "${other}/${name}")
  file(TOUCH "${other}/${name}")
endforeach()
execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${SOURCE_DIR} -DSITE=${other}
    -DZIP=${WORK}/again.zip -DFILES=${FILES_GIVEN} -P "${SOURCE_DIR}/cmake/web_zip.cmake"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "zipping the copy failed")
endif()
file(SHA256 "${ZIP}" built)
file(SHA256 "${WORK}/again.zip" again)
message("sha256 ${built}  ${ZIP}")
message("sha256 ${again}  ${WORK}/again.zip")
if(NOT built STREQUAL again)
  message(FATAL_ERROR "the two zips differ")
endif()

set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(epoch STREQUAL "")
  execute_process(COMMAND git -C "${SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message("not a git tree: no commit to date the entries from")
    return()
  endif()
endif()
file(MAKE_DIRECTORY "${WORK}/unpacked")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${ZIP}" WORKING_DIRECTORY "${WORK}/unpacked")
foreach(name IN LISTS FILES)
  file(TIMESTAMP "${WORK}/unpacked/${name}" time "%s" UTC)
  if(NOT time STREQUAL epoch)
    message(FATAL_ERROR "${name} is dated ${time}, the commit ${epoch}")
  endif()
endforeach()
