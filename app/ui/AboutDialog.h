#pragma once
#include <QDialog>

// "O aplikaci...": the product name and its version, closed with "OK".
class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AboutDialog(QWidget *parent = nullptr);
};
