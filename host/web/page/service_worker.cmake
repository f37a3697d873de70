# SPDX-License-Identifier: GPL-2.0-or-later
# Writes SITE/sw.js from TEMPLATE: the list of the site's files, and a cache name made from
# their contents, so that each build that changes a file installs anew. Beside each file
# that compresses (the program, the scripts, the pages, the style) it writes FILE.gz, for a
# server that answers with it where the browser takes gzip (scripts/web does): the files
# themselves stay for the servers that do not.
file(GLOB_RECURSE files RELATIVE ${SITE} ${SITE}/*)
list(FILTER files EXCLUDE REGEX "\\.gz$")
list(REMOVE_ITEM files sw.js)
# zopfli writes gzip a twentieth smaller than zlib's best; without it, zlib's best.
find_program(ZOPFLI zopfli)
function(write_gzip file)
  if(ZOPFLI)
    execute_process(COMMAND ${ZOPFLI} --gzip -c ${file} OUTPUT_FILE ${file}.gz COMMAND_ERROR_IS_FATAL ANY)
  else()
    file(ARCHIVE_CREATE OUTPUT ${file}.gz PATHS ${file} FORMAT raw COMPRESSION GZip COMPRESSION_LEVEL 9)
  endif()
endfunction()
foreach(file ${files})
  if(file MATCHES "\\.(wasm|js|html|css|webmanifest|svg)$")
    write_gzip(${SITE}/${file})
  endif()
endforeach()
list(SORT files)
set(hashes "")
set(list "")
foreach(file ${files})
  file(SHA256 ${SITE}/${file} hash)
  string(APPEND hashes ${hash})
  string(APPEND list "  \"./${file}\",\n")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 16 ONDOKEI_CACHE_VERSION)
file(READ ${TEMPLATE} worker)
string(CONFIGURE "${worker}" worker @ONLY)
string(REPLACE "[/* the site's files */]" "[\n  \"./\",\n${list}]" worker "${worker}")
file(WRITE ${SITE}/sw.js "${worker}")
write_gzip(${SITE}/sw.js)
