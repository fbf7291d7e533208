#pragma once
#include <QDateEdit>

// A date that may be empty: Delete empties it; the calendar opens on today's month when empty.
class DateField : public QDateEdit
{
    Q_OBJECT
public:
    explicit DateField(QWidget *parent = nullptr);
    // Invalid when empty.
    QDate value() const;
    void setValue(const QDate &date);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};
