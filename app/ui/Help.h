#pragma once
#include <QString>

class QApplication;
class QWidget;

namespace Help {
// Opens a help page of the program folder's help/ by its page name (pgUvod.htm, ...).
void show(const QString &page);
// The page for a widget: the topic of its window (core/HelpTopics), else of the window it was
// opened from, else the introduction.
QString pageFor(const QWidget *widget);
// F1 in every window of the program opens that window's page.
void installF1(QApplication &app);
}
