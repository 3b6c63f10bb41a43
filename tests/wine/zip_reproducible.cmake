# cmake -DCPACK=cpack -DWINDOWS_BUILD=... -DSOURCE_DIR=... -DWORK=... -P zip_reproducible.cmake
#
# The zip of one commit is the same byte for byte whatever folder and time
# it is made in: a second cross build of the same source, in a folder of its
# own and some seconds later, must give the zip the first one gives.
file(REMOVE_RECURSE "${WORK}")
set(second "${WORK}/second-build")

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed:\n${output}")
  endif()
endfunction()

# The first zip, then the second build: its files are younger than the
# first's, and no zip time has a finer grain than two seconds.
run("cpack of ${WINDOWS_BUILD}" "${CPACK}" -G ZIP -B "${WORK}/first" --config "${WINDOWS_BUILD}/CPackConfig.cmake")
execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 2)
run("configuring the second build" "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${second}"
  --toolchain "${SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake")
run("the second build" "${CMAKE_COMMAND}" --build "${second}" --parallel 4)
run("cpack of the second build" "${CPACK}" -G ZIP -B "${WORK}/second" --config "${second}/CPackConfig.cmake")

file(GLOB first "${WORK}/first/*.zip")
file(GLOB second_zip "${WORK}/second/*.zip")
file(SHA256 "${first}" first_sum)
file(SHA256 "${second_zip}" second_sum)
message("sha256 ${first_sum}  ${first}")
message("sha256 ${second_sum}  ${second_zip}")
if(NOT first_sum STREQUAL second_sum)
  message(FATAL_ERROR "the two zips differ")
endif()
