# Writes a header holding the last part of the server schema, from its line "-- The record of
# changes." to the end, as a string constant: what a bank made before that part gets added.
#   cmake -DSERVER_SCHEMA=... -DOUTPUT=... -P EmbedChangeRecord.cmake
file(READ ${SERVER_SCHEMA} server_sql)
string(FIND "${server_sql}" "-- The record of changes." start)
if(start EQUAL -1)
  message(FATAL_ERROR "the server schema has no part headed \"-- The record of changes.\"")
endif()
string(SUBSTRING "${server_sql}" ${start} -1 part)
string(FIND "${part}" ")quizloom_sql\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "the server schema holds the header's string delimiter")
endif()
file(WRITE ${OUTPUT}.tmp
"// Made by the build from schema/quizloom-postgresql.sql; do not edit.
#pragma once
namespace ChangeRecordSchema {
inline constexpr const char* kPart = R\"quizloom_sql(${part})quizloom_sql\";
}  // namespace ChangeRecordSchema
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
