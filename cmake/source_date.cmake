# Included by the scripts that make an archive, with SOURCE_DIR set: unless
# SOURCE_DATE_EPOCH is set already, it becomes the time of the last commit
# of the source tree, which the archive gives every file (their access and
# change times too), so that the archive of one commit is the same wherever
# and whenever it is made. Outside a git tree the files keep their own times.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status ERROR_QUIET)
  if(status EQUAL 0 AND epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
  endif()
endif()
