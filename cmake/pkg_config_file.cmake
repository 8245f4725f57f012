# Writes a pkg-config file at install time, when the prefix is known for
# certain (cmake --install --prefix may name another than the configured
# one), with its folders written out plainly, and installs it.
# Included from cmake_install.cmake, where CMAKE_INSTALL_PREFIX is set,
# with INPUT (the template), OUTPUT, LIBDIR, INCLUDEDIR and PROJECT_VERSION.
set(SCRPACK_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${${dir}}")
    set(SCRPACK_PC_${dir} "${${dir}}")
  else()
    set(SCRPACK_PC_${dir} "\${prefix}/${${dir}}")
  endif()
endforeach()
configure_file("${INPUT}" "${OUTPUT}" @ONLY)
if(IS_ABSOLUTE "${LIBDIR}")
  set(destination "${LIBDIR}/pkgconfig")
else()
  set(destination "${CMAKE_INSTALL_PREFIX}/${LIBDIR}/pkgconfig")
endif()
file(INSTALL DESTINATION "${destination}" TYPE FILE FILES "${OUTPUT}")
