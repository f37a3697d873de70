# SPDX-License-Identifier: GPL-2.0-or-later
# Writes OUTPUT, an ES module of the integer constants in HEADERS (a list of C++ headers),
# so that the page's script uses the program's numbers and never a copy of them:
#   inline constexpr int kName = 24;      ->  export const kName = 24;
#   kName = 3,  (an enumerator)           ->  export const kName = 3;
# Run: cmake -DHEADERS="a.h|b.h" -DOUTPUT=out.js -P js_constants.cmake
# Fails when a header holds no constant (it moved, or its shape changed).
string(REPLACE "|" ";" HEADERS "${HEADERS}")
set(text "// Written by the build from the program's headers (tools/js_constants.cmake).\n")
foreach(header IN LISTS HEADERS)
  file(STRINGS ${header} lines REGEX "^[ \t]*(inline[ \t]+)?(constexpr[ \t]+[a-z0-9_:]+[ \t]+)?k[A-Za-z0-9]+[ \t]*=[ \t]*-?[0-9]+[ \t]*[,;]")
  get_filename_component(name ${header} NAME)
  string(APPEND text "\n// ${name}\n")
  set(count 0)
  foreach(line IN LISTS lines)
    if(line MATCHES "(k[A-Za-z0-9]+)[ \t]*=[ \t]*(-?[0-9]+)[ \t]*[,;]")
      string(APPEND text "export const ${CMAKE_MATCH_1} = ${CMAKE_MATCH_2};\n")
      math(EXPR count "${count} + 1")
    endif()
  endforeach()
  if(count EQUAL 0)
    message(FATAL_ERROR "${header}: no integer constants")
  endif()
endforeach()
file(WRITE ${OUTPUT}.new "${text}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
