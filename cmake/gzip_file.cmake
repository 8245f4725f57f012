# Compresses one file the way Debian wants documentation compressed: the
# best compression, and no file name or time in the header, so that the
# same input always gives the same bytes.
#
#   cmake -DGZIP=/bin/gzip -DINPUT=page.1 -DOUTPUT=page.1.gz -P cmake/gzip_file.cmake

execute_process(COMMAND ${GZIP} -9 -n -c ${INPUT} OUTPUT_FILE ${OUTPUT}.tmp
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUTPUT}.tmp)
  message(FATAL_ERROR "${GZIP} could not compress ${INPUT}: ${result}")
endif()
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
