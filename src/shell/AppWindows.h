#pragma once
class TJEXMain;

// Creates the program's long-lived windows around the main window and connects them to it.
void CreateApplicationWindows(TJEXMain& main);
