# Writes a header holding the two schema files as string constants, so that the bank tool carries
# the very schema it was built with and needs no file found at run time.
#   cmake -DSQLITE_SCHEMA=... -DSERVER_SCHEMA=... -DOUTPUT=... -P EmbedSchema.cmake
file(READ ${SQLITE_SCHEMA} sqlite_sql)
file(READ ${SERVER_SCHEMA} server_sql)
foreach(text IN ITEMS sqlite_sql server_sql)
  string(FIND "${${text}}" ")quizloom_sql\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "a schema file holds the header's string delimiter")
  endif()
endforeach()
file(WRITE ${OUTPUT}.tmp
"// Made by the build from schema/quizloom.sql and schema/quizloom-postgresql.sql; do not edit.
#pragma once
namespace BankSchema {
inline constexpr const char* kProgramFolder = R\"quizloom_sql(${sqlite_sql})quizloom_sql\";
inline constexpr const char* kServer = R\"quizloom_sql(${server_sql})quizloom_sql\";
}  // namespace BankSchema
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
