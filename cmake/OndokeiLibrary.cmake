# SPDX-License-Identifier: GPL-2.0-or-later
# ondokei_library(NAME [DIR folder] [USES lib...] [PRIVATE_LINKS target...]
#                 [NATIVE_DIRS sub...] [WEB_DIRS sub...] [SOURCES file...])
# Makes the static library ondokei_NAME from every .cpp of one folder (the calling folder,
# or DIR), not of its subfolders: those are picked per target, NATIVE_DIRS for the desktop
# program, WEB_DIRS for the page (the emscripten build). USES names our libraries it may
# use (folder names, host_sdl style for host/sdl/): they are linked PUBLIC, as their
# headers appear in ours. PRIVATE_LINKS are outside libraries that only this folder's
# sources see, so no other folder can reach them.
function(ondokei_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DIR" "USES;PRIVATE_LINKS;NATIVE_DIRS;WEB_DIRS;SOURCES")
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  if(arg_DIR)
    set(dir ${arg_DIR})
  endif()
  set(subdirs ${arg_NATIVE_DIRS})
  if(EMSCRIPTEN)
    set(subdirs ${arg_WEB_DIRS})
  endif()
  set(globs ${dir}/*.cpp)
  foreach(sub ${subdirs})
    list(APPEND globs ${dir}/${sub}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  add_library(ondokei_${name} STATIC ${sources} ${arg_SOURCES})
  target_include_directories(ondokei_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  foreach(lib ${arg_USES})
    target_link_libraries(ondokei_${name} PUBLIC ondokei_${lib})
  endforeach()
  if(arg_PRIVATE_LINKS)
    target_link_libraries(ondokei_${name} PRIVATE ${arg_PRIVATE_LINKS})
  endif()
endfunction()
