#pragma once
#include <QObject>
#include <QString>

class QLabel;
class QLineEdit;

// Keeps a text field within its column's width without cutting anything unseen: typing stops at
// the width, a paste that would not fit is refused whole, and the label beside the field shows
// how many characters remain. A longer text that comes from elsewhere (an older record) is shown
// whole and marked; fits() tells the form to refuse it until it is shortened.
class TextLimit : public QObject
{
public:
    TextLimit(QLineEdit *edit, int width, QLabel *counter);
    bool fits() const;
    // The message of a form refusing a text that is too long.
    static QString tooLongText(const QString &label, int width);
    // Call after the program set the field's text.
    void refresh();

private:
    void edited(const QString &text);

    QLineEdit *m_edit;
    int m_width;
    QLabel *m_counter;
    QString m_accepted;  // the text before the last edit
};
