// The setup controls: the board picture with its highlights and popups, the
// option panels, the hardware pictograms and the product supporter.
#pragma once

#include "BaseAddress.h"
#include "BoardHighlight.h"
#include "BoardImage.h"
#include "PopupForm.h"
#include "RadioPanel.h"
#include "SetupSupporter.h"
#include "TwoJumper.h"

// Makes the setup controls known to the stored-layout reader.
void RegisterSetupCtrls();
