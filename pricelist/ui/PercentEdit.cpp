/*
 * Line edit for a decimal number: a validator limits what can be typed, value() reads either a
 * comma or a point as the decimal separator, and setValue writes the locale form without group
 * separators.
 */
#include "pricelist/ui/PercentEdit.h"

#include <QLocale>
#include <QRegularExpressionValidator>

PercentEdit::PercentEdit(QWidget *parent) : QLineEdit(parent)
{
    // Allows an optional minus sign, up to 9 integer digits and up to 6 decimals after a comma or
    // point, for example "-12,5".
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,9}([.,]\\d{0,6})?")), this));
    setAlignment(Qt::AlignRight);
    setMaximumWidth(110);
}

double PercentEdit::value() const
{
    QString t = text().trimmed();
    // "8,125" and "8.125" both become 8.125 under the C locale. Unparsable text gives 0.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return QLocale::c().toDouble(t);
}

void PercentEdit::setValue(double v)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    setText(locale.toString(v, 'g', 15));
}
