#include "dialogue/keyboard_loop.h"

// The console program: the run on standard input, output and error, its lines read from
// the keyboard. Command-line arguments are ignored: the program asks for everything it needs.
int main() { return scoredist::run_console(scoredist::run_io{}); }
