#include "core/settings/ui/WindowGeometry.h"

#include <QWidget>

// Both directions use the client-area geometry, so a position survives any number of runs
// without drifting by the frame.
void applyWindowGeometry(QWidget *window, const WindowGeometry &g)
{
    QRect r = window->geometry();
    if (g.left)
        r.moveLeft(*g.left);
    if (g.top)
        r.moveTop(*g.top);
    if (g.width)
        r.setWidth(*g.width);
    if (g.height)
        r.setHeight(*g.height);
    window->setGeometry(r);
    window->setWindowState(g.maximized ? window->windowState() | Qt::WindowMaximized
                                       : window->windowState() & ~Qt::WindowMaximized);
}

WindowGeometry windowGeometryOf(const QWidget *window)
{
    const QRect r = window->isMaximized() ? window->normalGeometry() : window->geometry();
    WindowGeometry g;
    g.left = r.x();
    g.top = r.y();
    g.width = r.width();
    g.height = r.height();
    g.maximized = window->isMaximized();
    return g;
}
