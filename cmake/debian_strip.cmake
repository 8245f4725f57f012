# Run by CPack on the staged files before it makes the .deb packages, as
# Debian's own tools strip what they package: programs and shared
# libraries keep only what loading and linking them needs, static
# libraries lose their debug sections; the compiler's notes go from all,
# and archives keep fixed member times so that a rebuild gives the same
# bytes. Debug symbols are not packaged.

find_program(STRIP_PROGRAM strip REQUIRED)
file(GLOB_RECURSE files LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS files)
  if(IS_SYMLINK ${file})
    continue()
  endif()
  file(READ ${file} magic LIMIT 8 HEX)
  if(magic STREQUAL "213c617263683e0a")  # "!<arch>\n"
    set(options --strip-debug --enable-deterministic-archives)
  elseif(magic MATCHES "^7f454c46")  # "\x7fELF"
    set(options --strip-unneeded)
  else()
    continue()
  endif()
  execute_process(COMMAND ${STRIP_PROGRAM} ${options} --remove-section=.comment
                          --remove-section=.note ${file}
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${STRIP_PROGRAM} failed on ${file}")
  endif()
endforeach()
