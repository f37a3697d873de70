# SPDX-License-Identifier: GPL-2.0-or-later
# Writes OUTPUT, an ES module of the integer constants and the name tables in HEADERS (a
# list of C++ headers), so that the page's script uses the program's numbers and names and
# never a copy of them:
#   inline constexpr int kName = 24;      ->  export const kName = 24;
#   kName = 3,  (an enumerator)           ->  export const kName = 3;
#   inline constexpr std::array<Row, 2> kNames = {{
#       {"First", ...},                   ->  export const kNames = ["First", "Second"];
#       {"Second", ...},                      (a row a line, its name first)
#   }};
# Run: cmake -DHEADERS="a.h|b.h" -DOUTPUT=out.js -P js_constants.cmake
# Fails when a header holds no constant (it moved, or its shape changed), or when a table's
# rows are not as many as its size says.
string(REPLACE "|" ";" HEADERS "${HEADERS}")
set(text "// Written by the build from the program's headers (tools/js_constants.cmake).\n")
set(number "(k[A-Za-z0-9]+)[ \t]*=[ \t]*(-?[0-9]+)[ \t]*[,;]")
set(table_start "std::array<[A-Za-z0-9_:]+,[ \t]*([0-9]+)>[ \t]+(k[A-Za-z0-9]+)[ \t]*=[ \t]*{{")
set(table_row "^[ \t]*{\"([^\"]+)\",")
foreach(header IN LISTS HEADERS)
  file(STRINGS ${header} lines)
  get_filename_component(name ${header} NAME)
  string(APPEND text "\n// ${name}\n")
  set(count 0)
  set(table "")
  foreach(line IN LISTS lines)
    if(table)
      if(line MATCHES "${table_row}")
        list(APPEND rows "\"${CMAKE_MATCH_1}\"")
        continue()
      endif()
      list(LENGTH rows row_count)
      if(NOT row_count EQUAL table_size)
        message(FATAL_ERROR "${header}: ${table} has ${row_count} rows of a name, not ${table_size}")
      endif()
      list(JOIN rows ", " names)
      string(APPEND text "export const ${table} = [${names}];\n")
      math(EXPR count "${count} + 1")
      set(table "")
    elseif(line MATCHES "${table_start}")
      set(table_size ${CMAKE_MATCH_1})
      set(table ${CMAKE_MATCH_2})
      set(rows "")
    elseif(line MATCHES "^[ \t]*(inline[ \t]+)?(constexpr[ \t]+[a-z0-9_:]+[ \t]+)?${number}")
      string(REGEX MATCH "${number}" constant "${line}")
      string(APPEND text "export const ${CMAKE_MATCH_1} = ${CMAKE_MATCH_2};\n")
      math(EXPR count "${count} + 1")
    endif()
  endforeach()
  if(table)
    message(FATAL_ERROR "${header}: ${table} does not end")
  endif()
  if(count EQUAL 0)
    message(FATAL_ERROR "${header}: no constants")
  endif()
endforeach()
file(WRITE ${OUTPUT}.new "${text}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
