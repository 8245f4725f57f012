# Makes the Windows zip's README.txt: plain text with CR LF line ends, from
# docs/windows_readme.txt.in, with the list of problem lines taken from
# README.md's table (as the man page takes it), in Windows' spelling of
# paths.
#
#   cmake -DINPUT=docs/windows_readme.txt.in -DREADME=README.md
#         -DOUTPUT=README.txt -DPROJECT_VERSION=1.0.0 -P cmake/windows/readme.cmake

file(READ ${README} readme)
string(FIND "${readme}" "<!-- problem lines -->" begin)
string(FIND "${readme}" "<!-- end of problem lines -->" end)
if(begin EQUAL -1 OR end EQUAL -1 OR end LESS begin)
  message(FATAL_ERROR "${README}: no table of problem lines")
endif()
math(EXPR length "${end} - ${begin}")
string(SUBSTRING "${readme}" ${begin} ${length} table)
# Semicolons would split CMake lists, and a backslash before a list's
# separator would escape it: both are held apart as one control character
# each, so that they count as one character when lines are wrapped.
string(ASCII 1 semicolon)
string(ASCII 2 backslash)
string(REPLACE ";" "${semicolon}" table "${table}")
string(REPLACE "\n" ";" rows "${table}")

# plain_text(OUT TEXT): TEXT without Markdown's code marks, with the paths
# as Windows writes them.
function(plain_text out text)
  string(REPLACE "`" "" text "${text}")
  string(REPLACE " (data\\flist on Windows)" "" text "${text}")
  string(REPLACE "data/" "data${backslash}" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# wrapped(OUT TEXT INDENT WIDTH): TEXT broken between words into lines of
# at most WIDTH characters, each after INDENT.
function(wrapped out text indent width)
  string(REPLACE " " ";" words "${text}")
  set(result "")
  set(line "")
  foreach(word IN LISTS words)
    string(LENGTH "${indent}${line} ${word}" next)
    if(line STREQUAL "")
      set(line "${word}")
    elseif(next GREATER width)
      string(APPEND result "${indent}${line}\n")
      set(line "${word}")
    else()
      string(APPEND line " ${word}")
    endif()
  endforeach()
  string(APPEND result "${indent}${line}\n")
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

set(PROBLEM_LINES "")
set(count 0)
foreach(row IN LISTS rows)
  if(NOT row MATCHES "^\\| *`([^`]+)` *\\| *(.*[^ ]) *\\| *$")
    continue()
  endif()
  plain_text(line "${CMAKE_MATCH_1}")
  plain_text(meaning "${CMAKE_MATCH_2}")
  wrapped(meaning "${meaning}" "      " 74)
  string(APPEND PROBLEM_LINES "  ${line}\n${meaning}\n")
  math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${README}: the table of problem lines has no rows")
endif()
string(REGEX REPLACE "\n+$" "" PROBLEM_LINES "${PROBLEM_LINES}")
string(REPLACE "${semicolon}" ";" PROBLEM_LINES "${PROBLEM_LINES}")
string(REPLACE "${backslash}" "\\" PROBLEM_LINES "${PROBLEM_LINES}")

# Every line ends in CR LF, those of the table too.
configure_file(${INPUT} ${OUTPUT}.tmp @ONLY)
file(READ ${OUTPUT}.tmp text)
file(REMOVE ${OUTPUT}.tmp)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
