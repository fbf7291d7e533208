/*
 * Handles F1 help for the whole application. One event filter on the application catches a plain
 * F1 pressed in any widget. pageFor then walks from that widget's window up through the windows it
 * was opened from, looking up each class name, and show opens the page found from the help folder
 * beside the program.
 */
#include "app/ui/Help.h"

#include "core/HelpTopics.h"
#include "core/fs/Paths.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QKeyEvent>
#include <QUrl>
#include <QWidget>

namespace Help {

namespace {

class F1Filter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // Only F1 with no modifier is taken, so Shift+F1 or Ctrl+F1 still reach the widget;
        // returning true consumes the key.
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
            return false;
        show(pageFor(static_cast<QWidget *>(watched)));
        return true;
    }
};

} // namespace

void show(const QString &page)
{
    const QString path = Paths::findNoCase(QCoreApplication::applicationDirPath(),
                                           QStringLiteral("help/") + Paths::fileNamePart(page));
    // When the page is not in the help folder, nothing opens and nothing is reported.
    if (QFileInfo::exists(path))
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QString pageFor(const QWidget *widget)
{
    for (const QWidget *w = widget ? widget->window() : nullptr; w;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        const QString page = help::topicFor(QString::fromLatin1(w->metaObject()->className()));
        if (!page.isEmpty())
            return page;
    }
    return help::kIntroPage;
}

void installF1(QApplication &app) { app.installEventFilter(new F1Filter(&app)); }

} // namespace Help
