#include "offers/ui/DateField.h"

#include "core/DateFormat.h"

#include <QCalendarWidget>
#include <QKeyEvent>

namespace {
// The lowest date stands for "no date".
const QDate kEmpty(1900, 1, 1);
} // namespace

DateField::DateField(QWidget *parent) : QDateEdit(parent)
{
    setDisplayFormat(shortDatePattern());
    setCalendarPopup(true);
    setMinimumDate(kEmpty);
    setSpecialValueText(QStringLiteral(" "));
    setValue(QDate());
}

QDate DateField::value() const { return date() == kEmpty ? QDate() : date(); }

void DateField::setValue(const QDate &date) { setDate(date.isValid() ? date : kEmpty); }

void DateField::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete && !isReadOnly()) {
        setValue(QDate());
        return;
    }
    if (value().isNull() && !isReadOnly() && !event->text().isEmpty() && event->text()[0].isDigit())
        setValue(QDate::currentDate());
    QDateEdit::keyPressEvent(event);
}

void DateField::mousePressEvent(QMouseEvent *event)
{
    if (value().isNull()) {
        const QDate today = QDate::currentDate();
        calendarWidget()->setSelectedDate(today);
        calendarWidget()->setCurrentPage(today.year(), today.month());
    }
    QDateEdit::mousePressEvent(event);
}
