# The table of problem lines in README.md, which the man page and the
# Windows README.txt both take, so that all three say the same thing.
#
# It lies between the lines "<!-- problem lines -->" and
# "<!-- end of problem lines -->"; each row reads "| `LINE` | MEANING |".

set(problem_row_pattern "^\\| *`([^`]+)` *\\| *(.*[^ ]) *\\| *$")

# marked_lines(README NAME STAND_IN OUT): the lines of README between
# "<!-- NAME -->" and "<!-- end of NAME -->" as a list, one item a line,
# with every semicolon replaced by STAND_IN so that it cannot split the
# list. Fails the build when the block is missing.
function(marked_lines readme name stand_in out)
  file(READ ${readme} text)
  string(FIND "${text}" "<!-- ${name} -->" begin)
  string(FIND "${text}" "<!-- end of ${name} -->" end)
  if(begin EQUAL -1 OR end EQUAL -1 OR end LESS begin)
    message(FATAL_ERROR "${readme}: no block of ${name}")
  endif()
  math(EXPR length "${end} - ${begin}")
  string(SUBSTRING "${text}" ${begin} ${length} block)
  string(REPLACE ";" "${stand_in}" block "${block}")
  string(REPLACE "\n" ";" lines "${block}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# problem_rows(README STAND_IN OUT): the table's rows as a list, one item a
# line, with every semicolon replaced by STAND_IN. Fails the build when the
# table is missing or has no rows.
function(problem_rows readme stand_in out)
  marked_lines(${readme} "problem lines" "${stand_in}" rows)
  set(kept "")
  foreach(row IN LISTS rows)
    if(row MATCHES "${problem_row_pattern}")
      list(APPEND kept "${row}")
    endif()
  endforeach()
  if(NOT kept)
    message(FATAL_ERROR "${readme}: the table of problem lines has no rows")
  endif()
  set(${out} "${kept}" PARENT_SCOPE)
endfunction()

# problem_row(ROW LINE MEANING): the two cells of one row.
function(problem_row row line meaning)
  string(REGEX MATCH "${problem_row_pattern}" cells "${row}")
  set(${line} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  set(${meaning} "${CMAKE_MATCH_2}" PARENT_SCOPE)
endfunction()
