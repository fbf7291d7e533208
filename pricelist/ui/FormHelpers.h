#pragma once
#include <QComboBox>
#include <QLineEdit>
#include <QStringList>

// Small pieces shared by the price-list forms.
namespace pricelist::ui {

// Codes are entered in upper case.
inline void upperCase(QLineEdit *edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const int pos = edit->cursorPosition();
        edit->setText(text.toUpper());
        edit->setCursorPosition(pos);
    });
}

inline QLineEdit *lineEdit(int maxLength, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setMaxLength(maxLength);
    return e;
}

inline QComboBox *combo(const QStringList &items, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->addItems(items);
    return c;
}

} // namespace pricelist::ui
