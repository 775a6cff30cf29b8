#pragma once
// Draw bots: each draws one kind of sheet element onto a TVCanvas. The sheet view keeps one of
// each for the whole sheet and re-targets it for every element; the sheet window uses a
// selection bot and short-lived link bots for XOR feedback.
#include "AggLinkDrawBot.h"
#include "DrawBot.h"
#include "LinkDrawBot.h"
#include "NoteDrawBot.h"
#include "SelDrawBot.h"
