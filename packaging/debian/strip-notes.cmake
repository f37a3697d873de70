# SPDX-License-Identifier: GPL-2.0-or-later
# Run by CPack on the staged files before it packs them: after CPack's own strip, the
# compilers' .comment notes go too, as Debian's own packaging tools do.
file(GLOB binaries "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*")
foreach(binary IN LISTS binaries)
  execute_process(
    COMMAND "${CPACK_STRIP_PROGRAM}" --remove-section=.comment --remove-section=.note "${binary}"
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot strip ${binary}")
  endif()
endforeach()
