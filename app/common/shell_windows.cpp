/*
 * Holds the main window pointer that MainWindow() returns and SetMainWindow() replaces.
 */
#include "app/common/shell_windows.h"

namespace {
IMainWindow* gMainWindow = nullptr;
}

IMainWindow* MainWindow() { return gMainWindow; }
void SetMainWindow(IMainWindow* window) { gMainWindow = window; }
