#include "dialogue/run_dialogue.h"

// Command-line arguments are ignored: the program asks for everything it needs.
int main() { return scoredist::run_dialogue(); }
