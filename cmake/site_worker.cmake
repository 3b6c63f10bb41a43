# Makes the site's service worker (cmake -P): SITE, the site's folder;
# FILES, the files it keeps (comma-separated); TEMPLATE, src/display/console/browser/sw.js.in;
# OUTPUT, the worker. Its cache is named by a digest of the files'
# contents, so a build that changes any of them replaces the old cache; the
# worker works the name out again from the files it fetched, and keeps
# them only where it is its own (src/display/console/browser/sw.js.in).
string(REPLACE "," ";" FILES "${FILES}")
set(digests "")
foreach(name IN LISTS FILES)
  file(SHA256 "${SITE}/${name}" digest)
  string(APPEND digests "${name} ${digest}\n")
endforeach()
string(SHA256 ZENKAPUR_SITE_HASH "${digests}")
string(SUBSTRING "${ZENKAPUR_SITE_HASH}" 0 16 ZENKAPUR_SITE_HASH)
list(JOIN FILES "', '" ZENKAPUR_SITE_FILES_JSON)
set(ZENKAPUR_SITE_FILES_JSON "'${ZENKAPUR_SITE_FILES_JSON}'")
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
set(FROM "${OUTPUT}")
set(TO "${OUTPUT}")
include("${CMAKE_CURRENT_LIST_DIR}/site_page.cmake")
