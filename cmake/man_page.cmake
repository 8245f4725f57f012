# Makes a man page from its roff source, with the table of problem lines
# taken from README.md, so that both say the same thing.
#
#   cmake -DINPUT=docs/scrpack.1.in -DREADME=README.md -DOUTPUT=scrpack.1
#         -DPROJECT_VERSION=1.0.0 -P cmake/man_page.cmake
#
# Each row of the table becomes a tagged paragraph.

file(READ ${INPUT} source)
if(NOT source MATCHES "@PROBLEM_LINES@")
  configure_file(${INPUT} ${OUTPUT} @ONLY)
  return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/problem_table.cmake)
problem_rows(${README} "<semicolon>" rows)

# roff_text(OUT TEXT): TEXT with markdown code marks dropped and the
# characters that roff reads specially escaped.
function(roff_text out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "`([^`]*)`" "\\\\fB\\1\\\\fR" text "${text}")
  string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(entries "")
foreach(row IN LISTS rows)
  problem_row("${row}" line meaning)
  roff_text(line "${line}")
  roff_text(meaning "${meaning}")
  string(APPEND entries ".TP\n\\fB${line}\\fR\n${meaning}\n")
endforeach()
string(REGEX REPLACE "\n$" "" PROBLEM_LINES "${entries}")
string(REPLACE "<semicolon>" ";" PROBLEM_LINES "${PROBLEM_LINES}")

configure_file(${INPUT} ${OUTPUT} @ONLY)
