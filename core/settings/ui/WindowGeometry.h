#pragma once
#include "core/settings/Settings.h"

class QWidget;

// Positions a main window from its stored geometry (unknown values leave that property alone),
// maximised unless Max was stored as false. Call before the window is first shown.
void applyWindowGeometry(QWidget *window, const WindowGeometry &geometry);
// The window's normal position and size and whether it is maximised, for saving at exit.
WindowGeometry windowGeometryOf(const QWidget *window);
