// Compiled with the model's include path only; a Qt header must not be found there.
#include <QString>
#include "Cp1252.h"
int main() { return 0; }
