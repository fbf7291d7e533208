#pragma once
#include <QDialog>

// The information window "Informace": a read-only text scrolled to its beginning and "OK".
class InfoWindow : public QDialog
{
    Q_OBJECT
public:
    explicit InfoWindow(const QString &text, QWidget *parent = nullptr);
};
