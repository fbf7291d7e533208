/*
 * numberText formats with the Czech locale and trims trailing zeros down to minDecimals.
 * NumberEdit reads its own text leniently in value() and reformats it through numberText with
 * exactly m_decimals places when editing finishes.
 */
#include "offers/ui/NumberEdit.h"

#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpressionValidator>

#include <cmath>

QString numberText(double value, int minDecimals, int maxDecimals, bool grouped)
{
    // A value that shows as zero is no negative amount.
    if (std::round(value * std::pow(10.0, maxDecimals)) == 0)
        value = 0;
    QLocale locale(QLocale::Czech, QLocale::CzechRepublic);
    if (!grouped)
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(value, 'f', maxDecimals);
    if (maxDecimals > minDecimals) {
        const QChar point = locale.decimalPoint().front();
        int keep = text.size();
        // For 12.5 with 2..4 decimals, "12,5000" loses at most two zeros and becomes "12,50". When
        // minDecimals is 0 and every decimal goes, the comma is dropped as well.
        for (int dropped = 0; dropped < maxDecimals - minDecimals && text[keep - 1] == QLatin1Char('0'); ++dropped)
            --keep;
        if (text[keep - 1] == point)
            --keep;
        text.truncate(keep);
    }
    return text;
}

NumberEdit::NumberEdit(int decimals, QWidget *parent) : QLineEdit(parent), m_decimals(decimals)
{
    setAlignment(Qt::AlignRight);
    // Accepts an optional minus, digits with spaces, and at most one comma or point followed by
    // digits.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9 ]*([.,][0-9]*)?")), this));
    connect(this, &QLineEdit::textEdited, this, [this] { emit valueEdited(value()); });
    connect(this, &QLineEdit::editingFinished, this, [this] { setValue(value()); });
    setValue(0);
}

double NumberEdit::value() const
{
    QString t = text();
    t.remove(QLatin1Char(' '));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    // Spaces are removed and a comma becomes a point. Text that is empty or only "-" gives 0.
    return t.toDouble();
}

void NumberEdit::setValue(double value)
{
    setText(numberText(value, m_decimals, m_decimals, false));
}

void NumberEdit::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && !isReadOnly()
        && event->modifiers() == Qt::NoModifier) {
        // Unmodified Up and Down step by 1. valueEdited is emitted here because setValue emits
        // nothing.
        setValue(value() + (event->key() == Qt::Key_Up ? 1 : -1));
        emit valueEdited(value());
        return;
    }
    QLineEdit::keyPressEvent(event);
}
