/*
 * Small builders shared by the card dialogs: line edits with a maximum length, side buttons that
 * take no focus, and wiring that fills the town from a post code, opens mail and web links, and
 * sends Enter in a grid to an action. Every connection uses the parent widget as its context, so
 * the handlers are disconnected when that widget is destroyed.
 */
#include "addressbook/ui/CardHelpers.h"

#include "addressbook/AddressBook.h"
#include "addressbook/PostCodes.h"
#include "addressbook/ui/AddressBookWindows.h"

#include <QAbstractItemView>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace cardui {

namespace {

class EnterFilter : public QObject
{
public:
    EnterFilter(QObject *parent, std::function<void()> action) : QObject(parent), m_action(std::move(action)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_action();
                // Returning true consumes the key, so it reaches neither the view nor the dialog's
                // default button.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

} // namespace

QLineEdit *lineEdit(int maxLength, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setMaxLength(maxLength);
    return e;
}

QToolButton *sideButton(const QString &text, const QString &hint, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(hint);
    // Without focus, the button is skipped by Tab, which moves straight between fields.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QToolButton *wirePostCode(Session &s, QLineEdit *psc, QLineEdit *town, QWidget *parent)
{
    // The Session is captured by reference, so it must outlive the parent widget.
    QObject::connect(psc, &QLineEdit::editingFinished, parent, [&s, psc, town] {
        // The town is filled only while empty, so a typed town is never overwritten, and a blank
        // post code does nothing.
        if (town->text().isEmpty() && !psc->text().trimmed().isEmpty())
            town->setText(postcodes::townFor(s, psc->text()));
    });
    QToolButton *choose = sideButton(QStringLiteral("..."), QStringLiteral("Výběr PSČ a Místa ze seznamu"), parent);
    QObject::connect(choose, &QToolButton::clicked, parent, [&s, psc, town, parent] {
        if (const std::optional<postcodes::Entry> e = choosePostCode(s, parent)) {
            psc->setText(e->psc);
            town->setText(e->misto);
        }
    });
    return choose;
}

QToolButton *mailButton(QLineEdit *email, QWidget *parent)
{
    QToolButton *b = sideButton(QStringLiteral("@"), QStringLiteral("Zaslání e-mailu"), parent);
    QObject::connect(b, &QToolButton::clicked, parent,
                     [email] { QDesktopServices::openUrl(addressbook::mailUrl(email->text())); });
    return b;
}

QToolButton *webButton(QLineEdit *web, QWidget *parent)
{
    QToolButton *b = sideButton(QStringLiteral("www"), QStringLiteral("Navštívení internetové stránky"), parent);
    QObject::connect(b, &QToolButton::clicked, parent, [web] {
        // When webUrl gives no URL, nothing opens.
        if (const std::optional<QUrl> url = addressbook::webUrl(web->text()))
            QDesktopServices::openUrl(*url);
    });
    return b;
}

void onEnter(QAbstractItemView *view, std::function<void()> action)
{
    // The filter is parented to the view, so it is deleted with the view.
    view->installEventFilter(new EnterFilter(view, std::move(action)));
}

} // namespace cardui
