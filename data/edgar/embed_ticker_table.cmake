# Turns the ticker table into a C++ source, byte for byte.
# Usage: cmake -DIN=<ticker_cik.tsv> -DOUT=<file.cpp> -P embed_ticker_table.cmake
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" hex_len)
math(EXPR size "${hex_len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
set(body "// Generated from data/edgar/ticker_cik.tsv; do not edit.\n#include <cstddef>\n\n")
string(APPEND body "namespace vek::data::edgar_embedded {\n\n")
string(APPEND body "extern const char kTickerTable[] = {${bytes}0};\n")
string(APPEND body "extern const std::size_t kTickerTableSize = ${size};\n\n}  // namespace vek::data::edgar_embedded\n")
file(WRITE "${OUT}" "${body}")
