// Makes the layer's own classes known to the stored-layout reader.
#pragma once

void RegisterStandardClasses();
