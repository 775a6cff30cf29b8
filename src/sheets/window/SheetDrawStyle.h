#pragma once
// The drawing style every sheet window uses. The program sets it from its settings at start and
// from the View menu; a window made later takes it up, and a change repaints every open window.
// Until the program says otherwise the style is Classic, the pixels the tests compare against.
#include "VCanvas.h"

TDrawStyle SheetDrawStyle();
void SetSheetDrawStyle(TDrawStyle style);
