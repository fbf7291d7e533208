#pragma once
#include <QDialog>

struct Session;
class QListWidget;

// "Prefiltr": whose offers a user without "zobrazovat všechny nabídky" sees.
class PrefilterDialog : public QDialog
{
    Q_OBJECT
public:
    PrefilterDialog(Session &session, const QString &prefilter, QWidget *parent = nullptr);
    // The ticked user numbers in list order, joined by ";".
    QString prefilter() const;

private:
    QListWidget *m_list;
};
