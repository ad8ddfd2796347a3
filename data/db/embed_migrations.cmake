# Turns the migration scripts into a C++ source, byte for byte.
# Usage: cmake -DSQL_DIR=<folder of *.sql> -DOUT=<file.cpp> -P embed_migrations.cmake
file(GLOB files LIST_DIRECTORIES false RELATIVE "${SQL_DIR}" "${SQL_DIR}/*.sql")
list(SORT files)

set(body "// Generated from data/db/migrations; do not edit.\n#include <cstddef>\n\n")
string(APPEND body "namespace vek::data::db::embedded {\n\n")
string(APPEND body "struct File {\n  const char* name;\n  const unsigned char* bytes;\n  std::size_t size;\n};\n\n")
set(index 0)
set(table "")
foreach(name IN LISTS files)
  file(READ "${SQL_DIR}/${name}" hex HEX)
  string(LENGTH "${hex}" hex_len)
  math(EXPR size "${hex_len} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # A trailing zero keeps empty files legal C++ and is not counted in the size.
  string(APPEND body "static const unsigned char file_${index}[] = {${bytes}0x00};\n")
  string(APPEND table "    {\"${name}\", file_${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND body "\nextern const File kFiles[] = {\n${table}};\n")
string(APPEND body "extern const std::size_t kFileCount = ${index};\n\n}  // namespace vek::data::db::embedded\n")

file(WRITE "${OUT}" "${body}")
