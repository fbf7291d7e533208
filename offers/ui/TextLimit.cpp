#include "offers/ui/TextLimit.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

TextLimit::TextLimit(QLineEdit *edit, int width, QLabel *counter)
    : QObject(edit), m_edit(edit), m_width(width), m_counter(counter)
{
    // QLineEdit's own maximum would cut a longer text or paste without a word.
    edit->setMaxLength(32767);
    connect(edit, &QLineEdit::textEdited, this, &TextLimit::edited);
    // A text set by the program (not the refused edit put back) is counted afresh.
    connect(edit, &QLineEdit::textChanged, this, [this] {
        if (!m_edit->isModified() && m_edit->text() != m_accepted)
            refresh();
    });
    refresh();
}

bool TextLimit::fits() const { return m_edit->text().size() <= m_width; }

QString TextLimit::tooLongText(const QString &label, int width)
{
    return QStringLiteral("Text v kolonce \"%1\" je delší než %2 znaků. Zkraťte jej, jinak by se neuložil celý.")
        .arg(label)
        .arg(width);
}

void TextLimit::edited(const QString &text)
{
    // Growing past the width is refused whole; shortening an overlong text is always allowed.
    if (text.size() > m_width && text.size() > m_accepted.size()) {
        const int cursor = m_edit->cursorPosition() - int(text.size() - m_accepted.size());
        m_edit->setText(m_accepted);
        m_edit->setCursorPosition(qBound(0, cursor, int(m_accepted.size())));
        QApplication::beep();
        m_counter->setText(QStringLiteral("nevejde se: nejvýše %1 znaků").arg(m_width));
        m_counter->setStyleSheet(QStringLiteral("color: #800000;"));
        return;
    }
    m_accepted = text;
    refresh();
}

void TextLimit::refresh()
{
    m_accepted = m_edit->text();
    const int remaining = m_width - int(m_accepted.size());
    m_counter->setText(remaining >= 0 ? QStringLiteral("zbývá znaků: %1").arg(remaining)
                                      : QStringLiteral("o %1 znaků delší, než se uloží").arg(-remaining));
    m_counter->setStyleSheet(remaining >= 0 ? QString() : QStringLiteral("color: #800000;"));
}
