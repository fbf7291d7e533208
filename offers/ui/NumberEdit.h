#pragma once
#include <QLineEdit>

// Czech number texts: decimal comma, groups of thousands (grouped) with spaces.
// minDecimals..maxDecimals places are shown: 2..4 gives "12,50" and "12,3456".
QString numberText(double value, int minDecimals, int maxDecimals, bool grouped = true);

// A number typed with a decimal comma or point, shown with a fixed number of places once the
// field is left. Arrow up and arrow down add and subtract 1.
class NumberEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit NumberEdit(int decimals, QWidget *parent = nullptr);
    double value() const;
    // Shows the value; emits nothing.
    void setValue(double value);

signals:
    // The user typed or stepped a new value.
    void valueEdited(double value);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    int m_decimals;
};
