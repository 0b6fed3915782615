cmake_minimum_required(VERSION 3.25)
# Writes the service worker from its template: the list of the site's files
# and a version made of their contents, so a changed site replaces the kept
# copy as a whole.
#   cmake -DSITE=dir -DFILES=a,b -DTEMPLATE=sw.js -DOUTPUT=dir/sw.js -P write_service_worker.cmake
string(REPLACE "," ";" names "${FILES}")
set(all "")
set(entries "")
foreach(name IN LISTS names)
  file(SHA256 ${SITE}/${name} hash)
  string(APPEND all "${hash}")
  string(APPEND entries "  './${name}',\n")
endforeach()
string(SHA256 version "${all}")
string(SUBSTRING ${version} 0 16 version)
file(READ ${TEMPLATE} text)
# The site carries what runs; the template keeps its comments.
string(REGEX REPLACE "^[ \t]*//[^\n]*\n" "" text "${text}")
string(REGEX REPLACE "\n[ \t]*//[^\n]*" "" text "${text}")
string(REPLACE "@VERSION@" "${version}" text "${text}")
string(REPLACE "@FILES@" "${entries}" text "${text}")
file(WRITE ${OUTPUT} "${text}")
