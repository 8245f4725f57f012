# Draws a program's icon from one glyph of the status window's font: the
# glyph in white on black, as the window shows text, centred by its ink and
# scaled up by whole pixels to 16, 32 and 48 pixels. Writes the icon as a
# resource script fragment (RT_ICON images and their RT_GROUP_ICON), so
# that the resource compiler needs no binary file and cross builds no host
# program. Runs in script mode at build time:
#
#   cmake -DFONT=font_cp437.txt -DGLYPH=0x50 -DOUTPUT=scrpack_icon.rc -P font_icon.cmake
#
# FONT is the glyph art that cmake/font_table.cmake reads: a header line
# "0xVV name", then 8 rows of 8 pixels, '#' for foreground.

cmake_minimum_required(VERSION 3.13)

if(NOT DEFINED FONT OR NOT DEFINED GLYPH OR NOT DEFINED OUTPUT)
  message(FATAL_ERROR "font_icon.cmake: pass -DFONT=<art> -DGLYPH=0xVV -DOUTPUT=<rc file>")
endif()

# The glyph's 8 rows, from the line after its header.
file(STRINGS "${FONT}" lines)
list(FIND lines "${GLYPH}" header)
if(header EQUAL -1)
  set(index 0)
  foreach(line IN LISTS lines)
    if(line MATCHES "^${GLYPH} ")
      set(header ${index})
      break()
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
endif()
if(header EQUAL -1)
  message(FATAL_ERROR "font_icon.cmake: no glyph ${GLYPH} in ${FONT}")
endif()
set(rows "")
foreach(offset RANGE 1 8)
  math(EXPR index "${header} + ${offset}")
  list(GET lines ${index} row)
  if(NOT row MATCHES "^[.#][.#][.#][.#][.#][.#][.#][.#]$")
    message(FATAL_ERROR "font_icon.cmake: glyph ${GLYPH}: bad row \"${row}\"")
  endif()
  list(APPEND rows "${row}")
endforeach()

# The ink's bounding box, to centre the glyph in its square.
set(min_x 8)
set(max_x -1)
set(min_y 8)
set(max_y -1)
foreach(y RANGE 7)
  list(GET rows ${y} row)
  foreach(x RANGE 7)
    string(SUBSTRING "${row}" ${x} 1 pixel)
    if(pixel STREQUAL "#")
      if(x LESS min_x)
        set(min_x ${x})
      endif()
      if(x GREATER max_x)
        set(max_x ${x})
      endif()
      if(y LESS min_y)
        set(min_y ${y})
      endif()
      if(y GREATER max_y)
        set(max_y ${y})
      endif()
    endif()
  endforeach()
endforeach()
if(max_x EQUAL -1)
  message(FATAL_ERROR "font_icon.cmake: glyph ${GLYPH} is blank")
endif()
math(EXPR shift_x "(8 - (${max_x} - ${min_x} + 1)) / 2 - ${min_x}")
math(EXPR shift_y "(8 - (${max_y} - ${min_y} + 1)) / 2 - ${min_y}")

# One icon image as 16-bit words, the way resource data is written: a
# BITMAPINFOHEADER (height counts the colour rows and the mask rows), the
# 32-bit BGRA rows bottom up, then the AND mask, all clear: every pixel
# opaque.
function(icon_image size out_words out_bytes)
  math(EXPR scale "${size} / 8")
  math(EXPR mask_row_bytes "(${size} + 31) / 32 * 4")
  math(EXPR image_bytes "${size} * ${size} * 4")
  math(EXPR mask_bytes "${size} * ${mask_row_bytes}")
  math(EXPR height2 "${size} * 2")
  set(words "40L, ${size}L, ${height2}L, 1, 32, 0L, ${image_bytes}L, 0L, 0L, 0L, 0L")
  math(EXPR last "${size} - 1")
  foreach(flipped RANGE ${last})
    math(EXPR y "${last} - ${flipped}")
    math(EXPR cell_y "${y} / ${scale} - ${shift_y}")
    set(line "")
    foreach(x RANGE ${last})
      math(EXPR cell_x "${x} / ${scale} - ${shift_x}")
      set(ink FALSE)
      if(cell_x GREATER_EQUAL 0 AND cell_x LESS 8 AND cell_y GREATER_EQUAL 0 AND cell_y LESS 8)
        list(GET rows ${cell_y} row)
        string(SUBSTRING "${row}" ${cell_x} 1 pixel)
        if(pixel STREQUAL "#")
          set(ink TRUE)
        endif()
      endif()
      if(ink)
        string(APPEND line ", 0xFFFF, 0xFFFF")  # B G, R A: white
      else()
        string(APPEND line ", 0x0000, 0xFF00")  # black, opaque
      endif()
    endforeach()
    string(APPEND words "${line}\n ")
  endforeach()
  math(EXPR mask_words "${mask_bytes} / 2")
  foreach(i RANGE 1 ${mask_words})
    string(APPEND words ", 0")
  endforeach()
  math(EXPR total "40 + ${image_bytes} + ${mask_bytes}")
  set(${out_words} "${words}" PARENT_SCOPE)
  set(${out_bytes} ${total} PARENT_SCOPE)
endfunction()

set(text "// Made by cmake/font_icon.cmake from glyph ${GLYPH} of the status window's font.\n")
set(group "0, 1, 3")  # GRPICONDIR: reserved, type icon, three images
set(id 1)
foreach(size 16 32 48)
  icon_image(${size} words bytes)
  string(APPEND text "\n// ${size} x ${size}\n${id} 3 {\n ${words}\n}\n")
  # GRPICONDIRENTRY: width and height, colours and reserved, planes, bits,
  # bytes in the image, its id.
  math(EXPR width_height "${size} + ${size} * 256")
  string(APPEND group ",\n ${width_height}, 0, 1, 32, ${bytes}L, ${id}")
  math(EXPR id "${id} + 1")
endforeach()
string(APPEND text "\n// The icon that Explorer shows: the group of all three sizes.\n1 14 {\n ${group}\n}\n")
file(WRITE "${OUTPUT}.tmp" "${text}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
