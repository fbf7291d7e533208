/*
 * Keeps two states: the text being edited and m_date, the committed value. commit() turns the text
 * into m_date through parseTypedDate with the locale's short date pattern. setValue is the one
 * place that changes m_date and emits dateChanged, and it does so only on an actual change.
 * Leaving the field queues a commit() for the next event-loop turn through m_checkPending, which
 * any setValue or commit in between cancels. The calendar popup is built on first use and hands
 * picked dates back through setValue.
 */
#include "offers/ui/DateField.h"

#include "core/DateFormat.h"
#include "core/Prompter.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

DateField::DateField(Prompter &prompter, QWidget *parent) : QLineEdit(parent), m_prompter(prompter)
{
    setMaxLength(20);
    setToolTip(QStringLiteral("Datum ve tvaru d.m.rrrr nebo d.m.rr; šipky nahoru a dolů mění část datumu pod "
                              "kurzorem, Alt+šipka dolů nebo F4 otevře kalendář."));
    QAction *calendar = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    calendar->setToolTip(QStringLiteral("Kalendář (Alt+šipka dolů)"));
    connect(calendar, &QAction::triggered, this, &DateField::openCalendar);
    // Enter commits the typed text straight away, with the same message on a bad date.
    connect(this, &QLineEdit::returnPressed, this, [this] { commit(); });
}

QString DateField::notDateText(const QString &text)
{
    return QStringLiteral("\"%1\" není platné datum. Zadejte datum ve tvaru den.měsíc.rok, např. %2.")
        .arg(text.trimmed(), QLocale().toString(QDate(2027, 1, 5), shortDatePattern()));
}

void DateField::setValue(const QDate &date)
{
    // Cancels a queued focus-out check, so text that was just replaced here is not parsed again.
    m_checkPending = false;
    // Every invalid date is normalised to a null QDate, so all empty values compare equal below.
    const QDate d = date.isValid() ? date : QDate();
    display(d);
    // dateChanged fires only when the committed date really changes. A setValue during loading
    // still emits it, which is why the card guards its modified flag with m_loading.
    if (d != m_date) {
        m_date = d;
        emit dateChanged(m_date);
    }
}

void DateField::display(const QDate &date)
{
    setText(date.isValid() ? QLocale().toString(date, shortDatePattern()) : QString());
}

bool DateField::commit()
{
    m_checkPending = false;
    const QString typed = text().trimmed();
    if (typed.isEmpty()) {
        setValue(QDate());
        return true;
    }
    const QDate d = parseTypedDate(typed, shortDatePattern(), QDate::currentDate());
    if (d.isValid()) {
        setValue(d);
        return true;
    }
    // Guards against a second warning opening while the first one is still on screen, for example
    // when commit is re-entered during the modal message.
    if (!m_prompting) {
        m_prompting = true;
        m_prompter.warning(notDateText(typed));
        m_prompting = false;
    }
    // The focus goes back with the text selected, so the user can retype. The false result lets
    // the card's accept() stop before saving.
    setFocus(Qt::OtherFocusReason);
    selectAll();
    return false;
}

void DateField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // The calendar, a menu or another window taking the focus is no leaving of the field.
    if (isReadOnly() || event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    // Checked once the focus has settled, so the message does not open inside the focus change.
    m_checkPending = true;
    // The flag is read when the timer fires: a setValue or commit in between has cleared it and
    // nothing happens. A field that is no longer visible is not checked.
    QTimer::singleShot(0, this, [this] {
        if (m_checkPending && isVisible())
            commit();
    });
}

void DateField::keyPressEvent(QKeyEvent *event)
{
    const bool alt = event->modifiers() & Qt::AltModifier;
    if (!isReadOnly()) {
        // Read-only fields skip both shortcuts and pass the keys on to QLineEdit.
        if ((event->key() == Qt::Key_Down && alt) || event->key() == Qt::Key_F4) {
            openCalendar();
            return;
        }
        if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && !alt) {
            stepPart(event->key() == Qt::Key_Up ? 1 : -1);
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void DateField::stepPart(int delta)
{
    // Stepping needs a valid date. Non-empty bad text gets the commit warning instead of a step,
    // and an empty field becomes today.
    QDate d = parseTypedDate(text(), shortDatePattern(), QDate::currentDate());
    if (!d.isValid()) {
        if (!text().trimmed().isEmpty()) {
            commit();
            return;
        }
        setValue(QDate::currentDate());
        return;
    }
    // The part under the cursor: count the digit groups before it.
    const QString t = text();
    const int cursor = cursorPosition();
    static const QRegularExpression number(QStringLiteral("\\d+"));
    // part ends as the index of the last digit group starting at or before the cursor. With groups
    // starting at 0, 3 and 5, a cursor at 4 gives part 1.
    int part = 0, index = 0;
    for (auto it = number.globalMatch(t); it.hasNext(); ++index) {
        const QRegularExpressionMatch m = it.next();
        if (cursor >= m.capturedStart())
            part = index;
    }
    // The date components in the order of their first letter in the pattern, so a pattern d.M.yyyy
    // yields d, M, y and part 1 means the month.
    QList<QChar> order;
    for (QChar c : shortDatePattern())
        if ((c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y')) && !order.contains(c))
            order.append(c);
    // Text with more digit groups than the pattern has components steps the day.
    const QChar which = part < order.size() ? order[part] : QLatin1Char('d');
    d = which == QLatin1Char('d') ? d.addDays(delta) : which == QLatin1Char('M') ? d.addMonths(delta) : d.addYears(delta);
    // setValue reformats the text, so the groups can move. The cursor is then put at the end of
    // the group with the same index, and at stays 0 if that group is gone.
    setValue(d);
    // Keep the cursor in the same part.
    int at = 0;
    index = 0;
    for (auto it = number.globalMatch(text()); it.hasNext(); ++index) {
        const QRegularExpressionMatch m = it.next();
        if (index == part)
            at = m.capturedEnd();
    }
    setCursorPosition(at);
}

void DateField::openCalendar()
{
    if (isReadOnly())
        return;
    // Built once and parented to the field. Qt::Popup makes it close on a click outside.
    if (!m_popup) {
        m_popup = new QWidget(this, Qt::Popup);
        auto *layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(0, 0, 0, 0);
        m_calendar = new QCalendarWidget(m_popup);
        m_calendar->setGridVisible(true);
        layout->addWidget(m_calendar);
        const auto pick = [this](const QDate &date) {
            m_popup->hide();
            setValue(date);
            setFocus(Qt::PopupFocusReason);
        };
        // Both activation (Enter, double-click) and a single click take the date and close the
        // popup.
        connect(m_calendar, &QCalendarWidget::activated, this, pick);
        connect(m_calendar, &QCalendarWidget::clicked, this, pick);
        auto *close = new QAction(m_popup);
        close->setShortcut(QKeySequence(Qt::Key_Escape));
        // Escape inside the popup or the calendar hides it and leaves the date unchanged.
        close->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(close, &QAction::triggered, m_popup, &QWidget::hide);
        m_popup->addAction(close);
    }
    const QDate typed = parseTypedDate(text(), shortDatePattern(), QDate::currentDate());
    // The calendar opens on the typed text if it parses, else on the committed date, else on
    // today.
    const QDate shown = typed.isValid() ? typed : m_date.isValid() ? m_date : QDate::currentDate();
    m_calendar->setSelectedDate(shown);
    m_calendar->setCurrentPage(shown.year(), shown.month());
    m_popup->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen *s = screen()) {
        const QRect area = s->availableGeometry();
        // A popup that would run past the bottom of the available area opens above the field
        // instead. X is clamped so the popup stays inside the screen horizontally.
        if (at.y() + m_popup->height() > area.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
        at.setX(qBound(area.left(), at.x(), area.right() - m_popup->width()));
    }
    m_popup->move(at);
    m_popup->show();
    m_calendar->setFocus();
}

QSize DateField::sizeHint() const
{
    QSize size = QLineEdit::sizeHint();
    // Width of a sample text with one spare digit, plus the field height as room for the square
    // trailing calendar button, plus 16 px of margin.
    const int text = fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000"));
    size.setWidth(text + height() + 16);
    return size;
}
