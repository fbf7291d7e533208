#pragma once
#include "core/ui/DocumentLinkForm.h"
#include "offers/OfferData.h"

// "Přidat odkaz na dokument" / "Opravit odkaz na dokument" of the offer card: description and
// file; adding offers to copy the file into the offer's shared folder.
class OfferLinkDialog : public DocumentLinkForm
{
    Q_OBJECT
public:
    // offerId: the offer edited (0 for one not stored yet).
    OfferLinkDialog(Session &s, qint64 offerId, const offers::DocumentLink &link, bool adding, QWidget *parent = nullptr);
    offers::DocumentLink link() const;

private:
    offers::DocumentLink m_link;
};
