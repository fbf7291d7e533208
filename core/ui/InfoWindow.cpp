/*
 * Puts a read-only text box and one OK button in a vertical layout; OK accepts the dialog.
 */
#include "core/ui/InfoWindow.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

InfoWindow::InfoWindow(const QString &text, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Informace"));
    resize(520, 360);
    auto *memo = new QPlainTextEdit(text, this);
    memo->setReadOnly(true);
    // The cursor is moved to the start so a long text opens at its first line.
    memo->moveCursor(QTextCursor::Start);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(memo);
    layout->addWidget(buttons);
}
