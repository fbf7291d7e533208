#pragma once
#include "addressbook/AddressBook.h"
#include "core/ui/DocumentLinkForm.h"

// The link to a document of the address card (TfrmOdkaz): "Přidat odkaz na dokument" opens the
// file dialog at once and offers to copy the file into the company's shared folder; "Opravit odkaz
// na dokument" edits description and link.
class DocumentLinkDialog : public DocumentLinkForm
{
    Q_OBJECT
public:
    // companyId: the company being edited (0 for one not stored yet).
    DocumentLinkDialog(Session &s, qint64 companyId, const addressbook::DocumentLink &link, bool adding,
                       QWidget *parent = nullptr);
    addressbook::DocumentLink link() const;

private:
    addressbook::DocumentLink m_link;
};
