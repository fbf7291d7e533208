#pragma once
#include <QLineEdit>

// A percentage or amount typed as text: shown without trailing zeros, read with a decimal comma
// or point, so a stored 8.125 is neither rounded by the editor nor changed by saving.
class PercentEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit PercentEdit(QWidget *parent = nullptr);
    double value() const;
    void setValue(double v);
};
