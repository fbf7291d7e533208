#pragma once
#include <QDate>
#include <QLineEdit>

class Prompter;
class QCalendarWidget;

// A date field that may be empty. The date is typed as the user writes it (5.1.2027, 05.01.27,
// 050127), a part under the cursor is stepped with Up/Down, and the calendar opens from the
// button or with Alt+Down / F4. Text that is no date is refused with a message when the field
// is left or confirmed, and the focus stays in the field: a typed date is never replaced by
// another one without a word.
class DateField : public QLineEdit
{
    Q_OBJECT
public:
    explicit DateField(Prompter &prompter, QWidget *parent = nullptr);
    // Invalid when empty.
    QDate value() const { return m_date; }
    void setValue(const QDate &date);
    // Takes the typed text: true when it is a date or empty, otherwise false after the message,
    // with the focus back in the field.
    bool commit();
    // Opens the calendar on the field's date (today's month when empty).
    void openCalendar();

    static QString notDateText(const QString &text);

signals:
    void dateChanged(const QDate &date);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    void stepPart(int delta);
    void display(const QDate &date);

    Prompter &m_prompter;
    QDate m_date;
    bool m_checkPending = false;
    bool m_prompting = false;
    QWidget *m_popup = nullptr;
    QCalendarWidget *m_calendar = nullptr;
};
