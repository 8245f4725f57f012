# Run by CPack after it has made the .deb packages. CPack gives a package
# with a shared library maintainer scripts that call ldconfig; Debian has
# its packages activate dpkg's ldconfig trigger instead, once for all the
# packages of one run. This rebuilds such a package with the trigger in
# place of those scripts, its files unchanged.

find_program(DPKG_DEB_PROGRAM dpkg-deb REQUIRED)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  set(tree ${package}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND ${DPKG_DEB_PROGRAM} --raw-extract ${package} ${tree}
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-deb cannot unpack ${package}")
  endif()
  set(control ${tree}/DEBIAN)
  set(calls_ldconfig FALSE)
  foreach(script postinst postrm)
    if(EXISTS ${control}/${script})
      file(READ ${control}/${script} text)
      # Only the scripts that CPack writes: "set -e", one test, ldconfig.
      string(REGEX REPLACE "#!/bin/sh|set -e|if \\[ \"\\$1\" = \"[a-z]+\" \\]; then|ldconfig|fi|[ \t\n]"
        "" rest "${text}")
      if(NOT rest STREQUAL "" OR NOT text MATCHES "ldconfig")
        message(FATAL_ERROR "${package}: ${script} does more than call ldconfig")
      endif()
      file(REMOVE ${control}/${script})
      set(calls_ldconfig TRUE)
    endif()
  endforeach()
  if(calls_ldconfig)
    file(WRITE ${control}/triggers "activate-noawait ldconfig\n")
    execute_process(COMMAND ${DPKG_DEB_PROGRAM} --root-owner-group --build ${tree} ${package}
      OUTPUT_QUIET RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "dpkg-deb cannot make ${package} again")
    endif()
  endif()
  file(REMOVE_RECURSE ${tree})
endforeach()
