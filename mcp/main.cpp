/*
 * Hands the command line to vek::mcp::main and returns its exit status.
 */
#include "mcp/program.h"

int main(int argc, char** argv) { return vek::mcp::main(argc, argv); }
