# cmake -DSOURCE_DIR=... -DSTAMP=... -P source_date_stamp.cmake
#
# Writes the time an archive is dated from (source_date.cmake) to STAMP, and
# only when it has changed: what depends on STAMP is made again after a new
# commit, and only then.
include("${CMAKE_CURRENT_LIST_DIR}/source_date.cmake")
file(CONFIGURE OUTPUT "${STAMP}" CONTENT "$ENV{SOURCE_DATE_EPOCH}\n")
