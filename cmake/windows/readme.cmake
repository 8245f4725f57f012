# Makes the Windows zip's README.txt: plain text with CR LF line ends, from
# docs/windows_readme.txt.in, with the list of problem lines taken from
# README.md's table (as the man page takes it), in Windows' spelling of
# paths.
#
#   cmake -DINPUT=docs/windows_readme.txt.in -DREADME=README.md
#         -DOUTPUT=README.txt -DPROJECT_VERSION=1.0.0 -P cmake/windows/readme.cmake

include(${CMAKE_CURRENT_LIST_DIR}/../problem_table.cmake)

# Semicolons would split CMake lists, and a backslash before a list's
# separator would escape it: both are held apart as one control character
# each, so that they count as one character when lines are wrapped.
string(ASCII 1 semicolon)
string(ASCII 2 backslash)
problem_rows(${README} "${semicolon}" rows)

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
foreach(row IN LISTS rows)
  problem_row("${row}" line meaning)
  plain_text(line "${line}")
  plain_text(meaning "${meaning}")
  wrapped(meaning "${meaning}" "      " 74)
  string(APPEND PROBLEM_LINES "  ${line}\n${meaning}\n")
endforeach()
string(REGEX REPLACE "\n+$" "" PROBLEM_LINES "${PROBLEM_LINES}")
string(REPLACE "${semicolon}" ";" PROBLEM_LINES "${PROBLEM_LINES}")
string(REPLACE "${backslash}" "\\" PROBLEM_LINES "${PROBLEM_LINES}")

# scrunpack's commands, from the block of them in README.md: each command
# on a line of its own, what it does (the comment after #) beneath it.
marked_lines(${README} "scrunpack commands" "${semicolon}" block_lines)
set(SCRUNPACK_COMMANDS "")
foreach(block_line IN LISTS block_lines)
  if(block_line MATCHES "^    (scrunpack [^#]*[^ #])( +# (.*))?$")
    set(comment "${CMAKE_MATCH_3}")
    string(APPEND SCRUNPACK_COMMANDS "  ${CMAKE_MATCH_1}\n")
    if(NOT comment STREQUAL "")
      plain_text(comment "${comment}")
      wrapped(comment "${comment}" "      " 79)
      string(APPEND SCRUNPACK_COMMANDS "${comment}")
    endif()
  endif()
endforeach()
if(SCRUNPACK_COMMANDS STREQUAL "")
  message(FATAL_ERROR "${README}: the block of scrunpack commands is empty")
endif()
string(REGEX REPLACE "\n+$" "" SCRUNPACK_COMMANDS "${SCRUNPACK_COMMANDS}")
string(REPLACE "${semicolon}" ";" SCRUNPACK_COMMANDS "${SCRUNPACK_COMMANDS}")

# Every line ends in CR LF, those of the table too.
configure_file(${INPUT} ${OUTPUT}.tmp @ONLY)
file(READ ${OUTPUT}.tmp text)
file(REMOVE ${OUTPUT}.tmp)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
