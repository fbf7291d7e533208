#pragma once
#include <QList>
#include <QString>
#include <utility>

// F1: the help page of each window, by the window's class name. A window without an entry of its
// own answers with the page of the window it was opened from.
namespace help {
// (class name, page of the program folder's help/)
const QList<std::pair<QString, QString>> &topics();
// The page of a window class, empty when it has none of its own.
QString topicFor(const QString &className);
inline const QString kIntroPage = QStringLiteral("pgUvod.htm");
} // namespace help
