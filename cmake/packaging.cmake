# Installation and packages: `cmake --install` puts the tools, their man
# pages and the reader library with its CMake package under a prefix;
# CPack makes a .deb on Linux and a .zip on Windows from the same rules.
#
# Components: "tools" (the programs, man pages, README), "library" (the
# reader's shared library, where there is one) and "dev" (headers,
# libraries to link, CMake and pkg-config files). The Windows zip holds
# the tools only.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Folders made by the install get these modes whatever the umask, so that
# the packages are the same bytes wherever they are made.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE
  OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  # A portable folder: the programs beside their README.
  set(SCRPACK_INSTALL_BINDIR .)
  include(${CMAKE_CURRENT_LIST_DIR}/windows/resources.cmake)
else()
  set(SCRPACK_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
endif()

set(SCRPACK_TOOLS scrpack)
if(TARGET scrunpack)
  list(APPEND SCRPACK_TOOLS scrunpack)
endif()
install(TARGETS ${SCRPACK_TOOLS} RUNTIME DESTINATION ${SCRPACK_INSTALL_BINDIR}
  COMPONENT tools)

# Man pages, made at build time from their roff sources.
set(SCRPACK_MAN_PAGES "")
foreach(page IN LISTS SCRPACK_TOOLS)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.1)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/docs/${page}.1.in
            -DREADME=${PROJECT_SOURCE_DIR}/README.md -DOUTPUT=${out}
            -DPROJECT_VERSION=${PROJECT_VERSION}
            -P ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/${page}.1.in ${PROJECT_SOURCE_DIR}/README.md
            ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake
            ${PROJECT_SOURCE_DIR}/cmake/problem_table.cmake
    COMMENT "Making the man page ${page}.1"
    VERBATIM)
  list(APPEND SCRPACK_MAN_PAGES ${out})
endforeach()
if(WIN32)
  add_custom_target(man_pages ALL DEPENDS ${SCRPACK_MAN_PAGES})
  # The zip's README.txt and LICENSE.txt: plain text with CR LF, for
  # Notepad and whoever unpacks the zip.
  set(windows_readme ${CMAKE_CURRENT_BINARY_DIR}/windows/README.txt)
  add_custom_command(OUTPUT ${windows_readme}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/docs/windows_readme.txt.in
            -DREADME=${PROJECT_SOURCE_DIR}/README.md -DOUTPUT=${windows_readme}
            -DPROJECT_VERSION=${PROJECT_VERSION}
            -P ${PROJECT_SOURCE_DIR}/cmake/windows/readme.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/windows_readme.txt.in ${PROJECT_SOURCE_DIR}/README.md
            ${PROJECT_SOURCE_DIR}/cmake/windows/readme.cmake
            ${PROJECT_SOURCE_DIR}/cmake/problem_table.cmake
    COMMENT "Making the Windows README.txt"
    VERBATIM)
  add_custom_target(windows_readme ALL DEPENDS ${windows_readme})
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_BINARY_DIR}/windows/LICENSE.txt
    @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${windows_readme} ${CMAKE_CURRENT_BINARY_DIR}/windows/LICENSE.txt
    DESTINATION . COMPONENT tools)
  # libjpeg-turbo is linked into scrunpack.exe: its licence and the IJG's
  # notice travel with it.
  set(libjpeg_docs ${SCRPACK_LIBJPEG_PREFIX}/share/doc/libjpeg-turbo)
  if(EXISTS ${libjpeg_docs}/LICENSE.md AND EXISTS ${libjpeg_docs}/README.ijg)
    file(READ ${libjpeg_docs}/LICENSE.md libjpeg_license)
    file(READ ${libjpeg_docs}/README.ijg libjpeg_ijg)
    set(libjpeg_text "scrunpack.exe contains libjpeg-turbo, under these terms.\n\n")
    string(APPEND libjpeg_text "${libjpeg_license}\n\n${libjpeg_ijg}")
    # CR LF for Notepad; the sources may already hold some.
    string(REPLACE "\r\n" "\n" libjpeg_text "${libjpeg_text}")
    string(REPLACE "\n" "\r\n" libjpeg_text "${libjpeg_text}")
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/windows/LICENSE-libjpeg-turbo.txt
      "${libjpeg_text}")
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/windows/LICENSE-libjpeg-turbo.txt
      DESTINATION . COMPONENT tools)
  else()
    message(FATAL_ERROR "libjpeg-turbo's licence not found in ${libjpeg_docs}")
  endif()
  # The C interface for programs of one's own, in a folder of its own:
  # the DLL, its header, the import library for mingw-w64 and the .def
  # from which MSVC's lib tool makes one.
  install(FILES $<TARGET_FILE:scrpack_reader_shared>
    $<TARGET_LINKER_FILE:scrpack_reader_shared> ${SCRPACK_READER_DEF}
    ${PROJECT_SOURCE_DIR}/reader/scrpack_reader.h
    DESTINATION reader COMPONENT tools)
else()
  # Installed compressed, as man reads them and Debian wants them.
  find_program(GZIP_PROGRAM gzip REQUIRED)
  set(compressed_pages "")
  foreach(page IN LISTS SCRPACK_MAN_PAGES)
    add_custom_command(OUTPUT ${page}.gz
      COMMAND ${CMAKE_COMMAND} -DGZIP=${GZIP_PROGRAM} -DINPUT=${page} -DOUTPUT=${page}.gz
              -P ${PROJECT_SOURCE_DIR}/cmake/gzip_file.cmake
      DEPENDS ${page} ${PROJECT_SOURCE_DIR}/cmake/gzip_file.cmake
      VERBATIM)
    list(APPEND compressed_pages ${page}.gz)
  endforeach()
  add_custom_target(man_pages ALL DEPENDS ${SCRPACK_MAN_PAGES} ${compressed_pages})
  install(FILES ${compressed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
    COMPONENT tools)
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT tools)
  # bash-completion loads scrunpack's completion from here on first use.
  install(FILES completion/scrunpack.bash RENAME scrunpack
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions
    COMPONENT tools)
  # The README's pictures, at the paths the README gives them.
  install(FILES docs/status_window.png docs/example_sheet.png
    DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs COMPONENT tools)
  # What the README offers programmers, beside the headers and libraries
  # that it is about, where Debian keeps a -dev package's examples.
  install(FILES reader/example.cpp tests/consumer/read_pack.c docs/read_pack.py
    docs/velkoscr.ksy
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/libscrpack-dev/examples
    COMPONENT dev)
endif()

# The reader library as a CMake package:
#   find_package(scrpack 1 REQUIRED)
#   target_link_libraries(app PRIVATE scrpack::reader)
# The header keeps its path below include/scrpack, so that a consumer
# includes "reader/pack_reader.h" as the project's own code does.
if(TARGET scrpack_reader)
  # The C++ library's file is libscrpack_reader++.a, apart from the C
  # interface's libscrpack_reader.so, so that -lscrpack_reader means one
  # library.
  set_target_properties(scrpack_reader PROPERTIES EXPORT_NAME reader
    OUTPUT_NAME scrpack_reader++)
  set_target_properties(scrpack_format PROPERTIES EXPORT_NAME format)
  target_include_directories(scrpack_reader PUBLIC
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/scrpack>)
  install(TARGETS scrpack_reader scrpack_format EXPORT scrpackTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/reader/pack_reader.h
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/scrpack/reader COMPONENT dev)
  # The C interface: the shared library (scrpack::reader_c), its header at
  # the top of the include directory, and scrpack.pc for pkg-config.
  set_target_properties(scrpack_reader_shared PROPERTIES EXPORT_NAME reader_c)
  target_include_directories(scrpack_reader_shared PUBLIC
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  install(TARGETS scrpack_reader_shared EXPORT scrpackTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
      NAMELINK_COMPONENT dev
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT library)
  install(FILES ${PROJECT_SOURCE_DIR}/reader/scrpack_reader.h
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
  # pkg-config files for each language's library, written at install time
  # with the prefix the files go to.
  foreach(pc scrpack scrpack++)
    install(CODE "
      set(INPUT \"${PROJECT_SOURCE_DIR}/cmake/${pc}.pc.in\")
      set(OUTPUT \"${CMAKE_CURRENT_BINARY_DIR}/pkgconfig/${pc}.pc\")
      set(LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
      set(INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
      set(PROJECT_VERSION \"${PROJECT_VERSION}\")
      include(\"${PROJECT_SOURCE_DIR}/cmake/pkg_config_file.cmake\")"
      COMPONENT dev)
  endforeach()
  set(SCRPACK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/scrpack)
  install(EXPORT scrpackTargets NAMESPACE scrpack::
    DESTINATION ${SCRPACK_CMAKE_DIR} COMPONENT dev)
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/scrpackConfig.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/scrpackConfig.cmake
    INSTALL_DESTINATION ${SCRPACK_CMAKE_DIR})
  write_basic_package_version_file(
    ${CMAKE_CURRENT_BINARY_DIR}/scrpackConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/scrpackConfig.cmake
    ${CMAKE_CURRENT_BINARY_DIR}/scrpackConfigVersion.cmake
    DESTINATION ${SCRPACK_CMAKE_DIR} COMPONENT dev)
endif()

set(CPACK_PACKAGE_NAME scrpack)
set(CPACK_PACKAGE_VENDOR "the scrpack authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/packages)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "packs pictures into one file, and lists, checks and extracts such packs")
  set(CPACK_SYSTEM_NAME win64)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL tools)
  set(CPACK_ARCHIVE_TOOLS_FILE_NAME scrpack-${PROJECT_VERSION}-win64)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  include(${CMAKE_CURRENT_LIST_DIR}/debian.cmake)
endif()
include(CPack)
