// The settings utility.
#include "Start.h"

int main() { return RunSettingsOnQt(); }
