# SPDX-License-Identifier: GPL-2.0-or-later
# ondokei_header_only(TARGET HEADER): TARGET, an interface library for a header-only library
# of Debian's (HEADER is one of its headers, "CLI/CLI.hpp"). The page's compiler has system
# headers of its own, so for it the library's folder alone is linked into the build tree:
# all of /usr/include on its path would hide them.
function(ondokei_header_only target header)
  find_path(${target}_ROOT ${header} PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT ${target}_ROOT)
    message(FATAL_ERROR "${header} is missing: scripts/setup installs it")
  endif()
  set(root ${${target}_ROOT})
  if(EMSCRIPTEN)
    get_filename_component(folder ${header} DIRECTORY)
    set(root ${CMAKE_BINARY_DIR}/header-only)
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${${target}_ROOT}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  add_library(${target} INTERFACE)
  target_include_directories(${target} SYSTEM INTERFACE ${root})
endfunction()
