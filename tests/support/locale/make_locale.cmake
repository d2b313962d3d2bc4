# Compiles one of the tests' locales: cmake -DCHARMAP=.. -DSOURCE=.. -DOUTPUT=<folder> -P make_locale.cmake
# localedef warns about the categories the source leaves out (they are the POSIX ones) and then
# exits 1, so success is judged by the letter-case table it writes.
file(REMOVE_RECURSE ${OUTPUT})
get_filename_component(parent ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${parent})
execute_process(COMMAND localedef -c -f ${CHARMAP} -i ${SOURCE} ${OUTPUT}
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT EXISTS ${OUTPUT}/LC_CTYPE)
  message(FATAL_ERROR "localedef could not make ${OUTPUT} (${rc}): ${err}")
endif()
