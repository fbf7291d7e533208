#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;
struct Session;

// "Detail PSČ" (TfrmPscDetail): a post code and its town.
class PostCodeDialog : public QDialog
{
    Q_OBJECT
public:
    PostCodeDialog(Session &s, const QString &psc, const QString &misto, bool readOnly, QWidget *parent = nullptr);
    QString psc() const;
    QString misto() const;

    void accept() override;

private:
    Session &m_s;
    QLineEdit *m_psc, *m_misto;
};
