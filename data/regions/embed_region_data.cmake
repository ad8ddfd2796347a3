# Turns the built-in region dataset into a C++ source, byte for byte.
# Usage: cmake -DIN=<region_data.toml> -DOUT=<file.cpp> -P embed_region_data.cmake
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" hex_len)
math(EXPR size "${hex_len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
set(body "// Generated from data/regions/region_data.toml; do not edit.\n#include <cstddef>\n\n")
string(APPEND body "namespace vek::data::regions_embedded {\n\n")
string(APPEND body "extern const char kRegionData[] = {${bytes}0};\n")
string(APPEND body "extern const std::size_t kRegionDataSize = ${size};\n\n}  // namespace vek::data::regions_embedded\n")
file(WRITE "${OUT}" "${body}")
