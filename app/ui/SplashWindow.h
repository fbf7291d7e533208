#pragma once
#include <QWidget>

class QLabel;

// The splash shown while the program starts: product, version and "Prosím čekejte...".
class SplashWindow : public QWidget
{
    Q_OBJECT
public:
    explicit SplashWindow(QWidget *parent = nullptr);
};
