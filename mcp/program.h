#pragma once
// The whole program: arguments, socket path, runtime, relay. Its result is the exit
// status: 0 after the version or a relay the host's input ended, 1 after the error answer
// or a session the application ended first (said on standard error), 101 on an internal
// failure.

namespace vek::mcp {

inline constexpr const char* kVersion = "0.3.0";

int main(int argc, char** argv);

}  // namespace vek::mcp
