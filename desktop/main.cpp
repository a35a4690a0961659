/*
 * Hands the command line to ProgramEntry and returns its result.
 */
#include "desktop/program.h"

int main(int argc, char** argv) { return ProgramEntry(argc, argv); }
