#pragma once

#include <QDialog>

class Prompter;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct Session;

namespace output {

// "Odeslat e-mail": the address the offer goes to and whether the offer's documents go along.
// OK takes only a plain address; anything else is refused with a warning and the dialog stays.
// Given the session, "Nastavení odesílání..." opens the e-mail settings (mail program or SMTP,
// the company's message text) and the note says how the message will leave.
class SendMailDialog : public QDialog
{
    Q_OBJECT
public:
    SendMailDialog(Prompter &prompter, const QString &address, QWidget *parent = nullptr, Session *session = nullptr);

    QString address() const;
    bool withDocuments() const;
    QLineEdit *addressEdit() const { return m_address; }
    QCheckBox *documentsBox() const { return m_documents; }
    QPushButton *settingsButton() const { return m_settings; }
    QLabel *noteLabel() const { return m_note; }
    void openSettings();

    void accept() override;

private:
    Prompter &m_prompter;
    QLineEdit *m_address;
    QCheckBox *m_documents;
    Session *m_session;
    QLabel *m_note;
    QPushButton *m_settings = nullptr;
    void updateNote();
};

} // namespace output
