# Turns the built-in theme files into a C++ source, byte for byte.
# Usage: cmake -DTHEME_DIR=<folder of *.toml> -DOUT=<file.cpp> -P embed_themes.cmake
file(GLOB files LIST_DIRECTORIES false RELATIVE "${THEME_DIR}" "${THEME_DIR}/*.toml")
list(SORT files)

set(body "// Generated from data/themes/builtin; do not edit.\n#include <cstddef>\n\n")
string(APPEND body "namespace vek::data::themes_embedded {\n\n")
string(APPEND body "struct File {\n  const char* name;\n  const char* text;\n  std::size_t size;\n};\n\n")
set(index 0)
set(table "")
foreach(name IN LISTS files)
  file(READ "${THEME_DIR}/${name}" hex HEX)
  string(LENGTH "${hex}" hex_len)
  math(EXPR size "${hex_len} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(APPEND body "static const char theme_${index}[] = {${bytes}0};\n")
  string(APPEND table "    {\"${name}\", theme_${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND body "\nextern const File kFiles[] = {\n${table}};\n")
string(APPEND body "extern const std::size_t kFileCount = ${index};\n\n}  // namespace vek::data::themes_embedded\n")

file(WRITE "${OUT}" "${body}")
