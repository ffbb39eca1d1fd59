// The settings utility.
#include "Program.h"

int main() { return RunSettings(); }
