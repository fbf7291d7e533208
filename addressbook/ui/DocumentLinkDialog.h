#pragma once
#include "addressbook/AddressBook.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;
struct Session;

// The link to a document of the address card (TfrmOdkaz): "Přidat odkaz na dokument" opens the
// file dialog at once and offers to copy the file into the shared folder; "Opravit odkaz na
// dokument" edits description and link.
class DocumentLinkDialog : public QDialog
{
    Q_OBJECT
public:
    // companyId: the company being edited (0 for one not stored yet).
    DocumentLinkDialog(Session &s, qint64 companyId, const addressbook::DocumentLink &link, bool adding,
                       QWidget *parent = nullptr);
    addressbook::DocumentLink link() const;
    // Adding: the file dialog before the dialog shows; false when no file was chosen.
    bool chooseFile();

    void accept() override;

private:
    void linkChanged();

    Session &m_s;
    qint64 m_companyId;
    addressbook::DocumentLink m_link;
    QLineEdit *m_popis, *m_soubor, *m_folder;
    QLabel *m_folderLabel;
    QToolButton *m_browse;
    QCheckBox *m_copy;
};
