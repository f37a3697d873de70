# SPDX-License-Identifier: GPL-2.0-or-later
# ondokei_web_page(TARGET): makes TARGET the page. The build writes the whole site, static
# files only, into build/web/page/: ondokei.html (also as index.html) with ondokei.js and
# ondokei.wasm, the page's script (the ES modules of modules/, and program_constants.js,
# written from the program's headers), the web app manifest, the icons and the service
# worker, whose cache is named after the files it keeps, so a new build replaces the old one.
set(ONDOKEI_WEB_PAGE_DIR ${CMAKE_CURRENT_LIST_DIR}/page)
# The headers whose constants the page's script shares: the error numbers, the keys'
# names, and what the page and the program tell each other.
set(ONDOKEI_WEB_SHARED_HEADERS
  ${PROJECT_SOURCE_DIR}/platform/error_numbers.h
  ${PROJECT_SOURCE_DIR}/machine/key_names.h
  ${CMAKE_CURRENT_LIST_DIR}/page_interface.h)

function(ondokei_web_page target)
  set(page ${ONDOKEI_WEB_PAGE_DIR})
  set(site ${CMAKE_BINARY_DIR}/page)
  set_target_properties(${target} PROPERTIES SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY ${site})
  target_link_options(${target} PRIVATE
    # The program waits (for input, for the box) inside its own loops; ASYNCIFY turns
    # each wait into a return to the browser and back.
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=131072 -sASYNCIFY_IMPORTS=['ondokei_wait_input','ondokei_sleep']
    # The functions that stay on the stack while the program waits (main, the start-up,
    # the event loop) are run again at every wake-up, so the browser soon compiles them
    # anew for speed, whole. Left as they are, the optimiser folds everything called once
    # into them (main held the whole start-up); kept apart, those compiles take a quarter
    # of the time.
    -sBINARYEN_EXTRA_PASSES=--one-caller-inline-max-function-size=200
    -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
    # The smaller allocator: the program allocates little, and the site's transfer counts.
    -sMALLOC=emmalloc
    # The page starts the program itself, with the options it took from its address.
    -sINVOKE_RUN=0 -sEXIT_RUNTIME=0 -sFORCE_FILESYSTEM=1
    -sEXPORTED_RUNTIME_METHODS=callMain,FS -lidbfs.js
    # (MINIFY_HTML=0: this emscripten fails to call its HTML minifier.)
    -sMINIFY_HTML=0 --shell-file ${page}/shell.html)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${page}/shell.html)
  # The rest of the site: copies of the page's files, index.html, and the service worker
  # over all of them.
  file(GLOB modules RELATIVE ${page} CONFIGURE_DEPENDS ${page}/modules/*.js)
  set(outputs)
  foreach(file ${modules} ondokei-page.css manifest.webmanifest icons/ondokei-192.png
               icons/ondokei-512.png)
    add_custom_command(OUTPUT ${site}/${file}
      COMMAND ${CMAKE_COMMAND} -E copy ${page}/${file} ${site}/${file}
      DEPENDS ${page}/${file} VERBATIM)
    list(APPEND outputs ${site}/${file})
  endforeach()
  set(constants ${site}/modules/program_constants.js)
  string(REPLACE ";" "|" headers "${ONDOKEI_WEB_SHARED_HEADERS}")
  add_custom_command(OUTPUT ${constants}
    COMMAND ${CMAKE_COMMAND} -DHEADERS=${headers} -DOUTPUT=${constants}
            -P ${PROJECT_SOURCE_DIR}/tools/js_constants.cmake
    DEPENDS ${ONDOKEI_WEB_SHARED_HEADERS} ${PROJECT_SOURCE_DIR}/tools/js_constants.cmake VERBATIM)
  list(APPEND outputs ${constants})
  set(svg ${PROJECT_SOURCE_DIR}/share/icons/hicolor/scalable/apps/ondokei.svg)
  add_custom_command(OUTPUT ${site}/icons/ondokei.svg
    COMMAND ${CMAKE_COMMAND} -E copy ${svg} ${site}/icons/ondokei.svg
    DEPENDS ${svg} VERBATIM)
  add_custom_command(OUTPUT ${site}/index.html
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}> ${site}/index.html
    DEPENDS ${target} $<TARGET_FILE:${target}> VERBATIM)
  list(APPEND outputs ${site}/icons/ondokei.svg ${site}/index.html)
  add_custom_command(OUTPUT ${site}/sw.js
    COMMAND ${CMAKE_COMMAND} -DSITE=${site} -DTEMPLATE=${page}/sw.js -P ${page}/service_worker.cmake
    DEPENDS ${outputs} ${page}/sw.js ${page}/service_worker.cmake VERBATIM)
  add_custom_target(${target}_site ALL DEPENDS ${site}/sw.js)
endfunction()
