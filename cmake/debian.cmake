# The Debian packages: "scrpack" with the tools, their man pages and docs,
# "libscrpack-dev" with whatever the install rules put under include/ and
# the library folder (headers, libraries, CMake and pkg-config files) but
# the versioned shared library, which goes into a package named after its
# soname, as Debian names library packages.
# Included by packaging.cmake on Linux, after the install rules.
#
# The .deb is meant to be made from a tree configured with
# -DCMAKE_INSTALL_PREFIX=/usr, as scripts/package does: GNUInstallDirs then
# picks Debian's multiarch library folder (lib/x86_64-linux-gnu).

# Who answers for the packages. Debian's tools take it from DEBFULLNAME and
# DEBEMAIL; without them the placeholder below names no real host that
# could receive mail meant for someone else.
set(default_maintainer "the scrpack authors <scrpack@example.org>")
if(DEFINED ENV{DEBEMAIL} AND NOT "$ENV{DEBEMAIL}" STREQUAL "")
  if("$ENV{DEBEMAIL}" MATCHES "<")
    set(default_maintainer "$ENV{DEBEMAIL}")
  elseif(DEFINED ENV{DEBFULLNAME} AND NOT "$ENV{DEBFULLNAME}" STREQUAL "")
    set(default_maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
  endif()
endif()
set(SCRPACK_PACKAGE_MAINTAINER "${default_maintainer}" CACHE STRING
  "Maintainer field of the .deb packages: \"Name <address>\"")
if(NOT SCRPACK_PACKAGE_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+\\.[^<>@ ]+>$")
  message(FATAL_ERROR "SCRPACK_PACKAGE_MAINTAINER must read \"Name <user@host.domain>\", "
    "not \"${SCRPACK_PACKAGE_MAINTAINER}\"")
endif()

# The Debian revision of this packaging of the upstream version.
set(SCRPACK_DEBIAN_REVISION 1)
set(debian_version ${PROJECT_VERSION}-${SCRPACK_DEBIAN_REVISION})

set(debian_dir ${CMAKE_CURRENT_BINARY_DIR}/debian)
set(tools_package scrpack)
set(dev_package libscrpack-dev)
set(packages tools:${tools_package} dev:${dev_package})
if(TARGET scrpack_reader_shared)
  # libscrpack_reader.so.1 -> libscrpack-reader1
  get_target_property(library_name scrpack_reader_shared OUTPUT_NAME)
  get_target_property(library_soversion scrpack_reader_shared SOVERSION)
  string(REPLACE "_" "-" library_package "lib${library_name}${library_soversion}")
  list(APPEND packages library:${library_package})
endif()

# The copyright file in the machine-readable format, with the licence text
# from LICENSE: every line indented by one space, empty ones as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license_text)
string(REGEX REPLACE "\n+$" "" license_text "${license_text}")
if(NOT license_text MATCHES "^MIT License\n\nCopyright \\(c\\) ([^\n]*)\n\n(Permission .*)")
  message(FATAL_ERROR "LICENSE: not the MIT licence with one copyright line")
endif()
set(copyright_holder "${CMAKE_MATCH_1}")
string(REPLACE "\n" "\n " license_text " ${CMAKE_MATCH_2}")
string(REPLACE "\n \n" "\n .\n" license_text "${license_text}")
file(CONFIGURE OUTPUT ${debian_dir}/copyright CONTENT "\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: scrpack
Upstream-Contact: ${SCRPACK_PACKAGE_MAINTAINER}

Files: *
Copyright: ${copyright_holder}
License: Expat
${license_text}
")

# One changelog entry for this version. Its date follows SOURCE_DATE_EPOCH
# when that is set (scripts/package sets it to the last commit's time), so
# that a rebuild makes the same package.
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(CONFIGURE OUTPUT ${debian_dir}/changelog.Debian CONTENT "\
scrpack (${debian_version}) unstable; urgency=medium

  * Release ${PROJECT_VERSION}.

 -- ${SCRPACK_PACKAGE_MAINTAINER}  ${changelog_date}
")

# gzip -9n, as Debian wants documentation compressed: no name, no time.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(changelog_gz ${debian_dir}/changelog.Debian.gz)
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND ${CMAKE_COMMAND} -DGZIP=${GZIP_PROGRAM} -DINPUT=${debian_dir}/changelog.Debian
          -DOUTPUT=${changelog_gz} -P ${PROJECT_SOURCE_DIR}/cmake/gzip_file.cmake
  DEPENDS ${debian_dir}/changelog.Debian ${PROJECT_SOURCE_DIR}/cmake/gzip_file.cmake
  VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${changelog_gz})

# Each package's doc folder holds its copyright; the changelog goes only
# into the packages, where Debian asks for it.
foreach(component_package IN LISTS packages)
  string(REGEX REPLACE ":.*" "" component ${component_package})
  string(REGEX REPLACE ".*:" "" package ${component_package})
  set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package})
  install(FILES ${debian_dir}/copyright DESTINATION ${doc_dir} COMPONENT ${component})
  install(FILES ${changelog_gz} DESTINATION ${doc_dir} COMPONENT ${component}
    EXCLUDE_FROM_ALL)
  # This packaging is not an upload to Debian, so there is no bug asking
  # for the package that its first changelog entry could close.
  file(CONFIGURE OUTPUT ${debian_dir}/overrides/${package} CONTENT "\
# Packaged by its authors, not uploaded to Debian: no bug asks for it.
${package}: initial-upload-closes-no-bugs
")
  install(FILES ${debian_dir}/overrides/${package}
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides COMPONENT ${component}
    EXCLUDE_FROM_ALL)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL tools dev)
if(library_package)
  list(APPEND CPACK_COMPONENTS_ALL library)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${SCRPACK_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SCRPACK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Programs and libraries stripped as Debian's tools strip them.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian_strip.cmake)

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME ${tools_package})
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION graphics)
# The run-time libraries, found by dpkg-shlibdeps in what the package holds.
set(CPACK_DEBIAN_TOOLS_PACKAGE_SHLIBDEPS ON)
# Xlib is loaded only when a display is named, so dpkg-shlibdeps cannot
# see it: without it the status lines go to the console.
set(CPACK_DEBIAN_TOOLS_PACKAGE_RECOMMENDS "libx11-6, libxrandr2")
set(CPACK_DEBIAN_TOOLS_DESCRIPTION "\
pack pictures into one file, and list, check and extract such packs
scrpack packs the files named in data/flist into the pack file velkoscr,
showing each name as it goes in a small status window, or on the console
when there is no display. Problems such as a missing or unreadable file
are reported in a line of their own and in the exit status.
.
scrunpack lists, checks and extracts the entries of a pack, compares a
pack with the list it was made from, draws its pictures on a contact
sheet (a PNG file) and shows that sheet in a window, where each picture
can be opened.")

if(library_package)
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME ${library_package})
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_SHLIBDEPS ON)
  # A shlibs file, so that programs built against the library depend on
  # this version of it or a later one.
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
  set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian_ldconfig_trigger.cmake)
  set(CPACK_DEBIAN_LIBRARY_DESCRIPTION "\
shared library that reads scrpack's picture packs
The reader library loads the directory and the contents of a pack made
by scrpack, and turns a damaged pack into an error value, never a crash
or a read outside the pack. This package holds its C interface as a
shared library.")
  set(CPACK_COMPONENT_DEV_DEPENDS library)
endif()

set(CPACK_DEBIAN_DEV_PACKAGE_NAME ${dev_package})
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_DEV_DESCRIPTION "\
read scrpack's picture packs from C and C++ programs
The reader library loads the directory and the contents of a pack made
by scrpack, and turns a damaged pack into an error value, never a crash
or a read outside the pack.
.
This package holds the headers, the libraries and the files with which
build systems find them: CMake's find_package(scrpack) and
pkg-config's scrpack.pc (C) and scrpack++.pc (C++).")
