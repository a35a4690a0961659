// The program's start-up, restart points and shut-down.
#pragma once

int ProgramEntry(int argc, char** argv);
int ProgramMain(int argc, char** argv);
