// The command line of the program on Linux. The program itself takes no
// arguments (WinMain receives an empty command line); an installed program
// still answers --help and --version, and turns away anything else.
#pragma once

// Answers --help or --version and returns the exit status (0, or 1 if the
// answer cannot be written); returns 2 after one line on standard error for
// any other argument; returns -1 when there are no arguments and the program
// is to run.
int AnswerCommandLine(int argc, char** argv);
