# cmake -DSOURCE_DIR=... -DSITE=... -DZIP=... -DFILES=a,b,... -P web_zip.cmake
#
# The site's zip: FILES from the folder SITE, in that order, each dated from
# the last commit of SOURCE_DIR.
include("${CMAKE_CURRENT_LIST_DIR}/source_date.cmake")
string(REPLACE "," ";" FILES "${FILES}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${ZIP}" --format=zip -- ${FILES}
  WORKING_DIRECTORY "${SITE}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "zipping ${SITE} into ${ZIP} failed")
endif()
