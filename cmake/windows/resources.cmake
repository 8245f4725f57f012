# Windows resources of the programs: version information from the one
# project version, an application manifest, and an icon drawn from a glyph
# of the status window's font. Included by packaging.cmake on Windows.

enable_language(RC)

# The authors and the copyright line, as LICENSE states them.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE copyright_lines REGEX "^Copyright ")
list(GET copyright_lines 0 copyright_line)
string(REGEX REPLACE "^Copyright \\(c\\) [0-9, -]+ " "" SCRPACK_RC_AUTHORS "${copyright_line}")
set(SCRPACK_RC_COPYRIGHT "${copyright_line}, MIT License")

set(SCRPACK_FONT_ART ${PROJECT_SOURCE_DIR}/window/font_cp437.txt)

# scrpack_windows_resources(TARGET GLYPH DESCRIPTION): gives TARGET's .exe
# its resources, with the font's glyph GLYPH (0xVV) as its icon.
function(scrpack_windows_resources target glyph description)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/resources/${target})
  set(SCRPACK_RC_NAME ${target})
  set(SCRPACK_RC_DESCRIPTION "${description}")
  set(SCRPACK_RC_MANIFEST ${dir}/${target}.manifest)
  set(SCRPACK_RC_ICON ${dir}/${target}_icon.rc)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/program.manifest.in
    ${SCRPACK_RC_MANIFEST} @ONLY)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/program.rc.in ${dir}/${target}.rc @ONLY)
  add_custom_command(OUTPUT ${SCRPACK_RC_ICON}
    COMMAND ${CMAKE_COMMAND} -DFONT=${SCRPACK_FONT_ART} -DGLYPH=${glyph}
            -DOUTPUT=${SCRPACK_RC_ICON}
            -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../font_icon.cmake
    DEPENDS ${SCRPACK_FONT_ART} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../font_icon.cmake
    COMMENT "Drawing the icon of ${target}.exe"
    VERBATIM)
  set_source_files_properties(${dir}/${target}.rc PROPERTIES
    OBJECT_DEPENDS "${SCRPACK_RC_ICON};${SCRPACK_RC_MANIFEST}")
  # Included by the .rc, not compiled on its own.
  set_source_files_properties(${SCRPACK_RC_ICON} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${dir}/${target}.rc ${SCRPACK_RC_ICON})
endfunction()

# P for the packer, U for the unpacker.
scrpack_windows_resources(scrpack 0x50 "scrpack picture packer")
if(TARGET scrunpack)
  scrpack_windows_resources(scrunpack 0x55 "scrunpack pack lister, checker and extractor")
endif()
