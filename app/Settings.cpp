// The settings utility.
#include "QtStart.h"

int main() { return RunSettingsOnQt(); }
