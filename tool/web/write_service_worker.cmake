# Writes the service worker from its template: the list of the site's files
# and a version made of their contents, so a changed site replaces the kept
# copy as a whole.
#   cmake -DSITE=dir -DFILES=a;b -DTEMPLATE=sw.js -DOUTPUT=dir/sw.js -P write_service_worker.cmake
set(all "")
set(list "")
foreach(file ${FILES})
  file(SHA256 ${SITE}/${file} hash)
  string(APPEND all "${hash}")
  string(APPEND list "  './${file}',\n")
endforeach()
string(SHA256 version "${all}")
string(SUBSTRING ${version} 0 16 version)
file(READ ${TEMPLATE} text)
string(REPLACE "@VERSION@" "${version}" text "${text}")
string(REPLACE "@FILES@" "${list}" text "${text}")
file(WRITE ${OUTPUT} "${text}")
