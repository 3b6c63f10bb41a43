# Makes the site's service worker (cmake -P): SITE, the site's folder;
# FILES, the files it keeps (comma-separated); TEMPLATE, src/display/console/browser/sw.js.in;
# OUTPUT, the worker. Its cache is named by a digest of the files'
# contents, so a build that changes any of them replaces the old cache; the
# worker is given each file's digest, and keeps a file only with it.
string(REPLACE "," ";" FILES "${FILES}")
set(digests "")
set(entries "")
foreach(name IN LISTS FILES)
  file(SHA256 "${SITE}/${name}" digest)
  string(APPEND digests "${name} ${digest}\n")
  list(APPEND entries "\n  '${name}': '${digest}'")
endforeach()
string(SHA256 ZENKAPUR_SITE_HASH "${digests}")
string(SUBSTRING "${ZENKAPUR_SITE_HASH}" 0 16 ZENKAPUR_SITE_HASH)
list(JOIN entries "," ZENKAPUR_SITE_FILES_JSON)
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
