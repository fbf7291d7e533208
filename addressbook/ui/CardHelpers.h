#pragma once
#include <QString>
#include <functional>

class QAbstractItemView;
class QLineEdit;
class QToolButton;
class QWidget;
struct Session;

// Pieces the address card and the contact dialog share.
namespace cardui {

// A line edit limited to the column's width.
QLineEdit *lineEdit(int maxLength, QWidget *parent);
// A small button beside a field.
QToolButton *sideButton(const QString &text, const QString &hint, QWidget *parent);

// Leaving the post code while the town is empty fills the town from the post-code list; the
// returned "..." button chooses both from the list.
QToolButton *wirePostCode(Session &s, QLineEdit *psc, QLineEdit *town, QWidget *parent);
// The e-mail button ("Zaslání e-mailu") of an e-mail field.
QToolButton *mailButton(QLineEdit *email, QWidget *parent);
// The web button ("Navštívení internetové stránky") of a web field.
QToolButton *webButton(QLineEdit *web, QWidget *parent);

// Enter in a grid runs the action instead of confirming the dialog.
void onEnter(QAbstractItemView *view, std::function<void()> action);

} // namespace cardui
