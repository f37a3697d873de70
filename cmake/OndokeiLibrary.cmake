# ondokei_library(NAME [USES folder...] [PRIVATE_LINKS target...] [SOURCES file...])
# Makes the static library ondokei_NAME from every .cpp of the calling folder (not of its
# subfolders, where the programs' main() live), plus any extra SOURCES. USES names the
# folders of ours it may use: their libraries are linked PUBLIC, as their headers appear in
# ours. PRIVATE_LINKS are outside libraries that only this folder's sources see, so no
# other folder can reach them.
function(ondokei_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES;PRIVATE_LINKS;SOURCES")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(ondokei_${name} STATIC ${sources} ${arg_SOURCES})
  target_include_directories(ondokei_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  foreach(folder ${arg_USES})
    target_link_libraries(ondokei_${name} PUBLIC ondokei_${folder})
  endforeach()
  if(arg_PRIVATE_LINKS)
    target_link_libraries(ondokei_${name} PRIVATE ${arg_PRIVATE_LINKS})
  endif()
endfunction()
