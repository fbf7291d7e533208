#pragma once

#include <QDialog>

class Prompter;
class QCheckBox;
class QLineEdit;

namespace output {

// "Odeslat e-mail": the address the offer goes to and whether the offer's documents go along.
// OK takes only a plain address; anything else is refused with a warning and the dialog stays.
class SendMailDialog : public QDialog
{
    Q_OBJECT
public:
    SendMailDialog(Prompter &prompter, const QString &address, QWidget *parent = nullptr);

    QString address() const;
    bool withDocuments() const;
    QLineEdit *addressEdit() const { return m_address; }
    QCheckBox *documentsBox() const { return m_documents; }

    void accept() override;

private:
    Prompter &m_prompter;
    QLineEdit *m_address;
    QCheckBox *m_documents;
};

} // namespace output
