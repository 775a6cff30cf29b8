/*
 * Holds the process's one interface pointer, which is borrowed and never freed here.
 */
#include "ModelUi.h"

namespace {
TModelUi* gUi = nullptr;
}

TModelUi* ModelUi() { return gUi; }
void SetModelUi(TModelUi* ui) { gUi = ui; }
