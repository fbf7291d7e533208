/*
 * Builds the offer's document-link dialog on the shared DocumentLinkForm. options() binds the
 * column widths, the offer's shared folder and the link-acceptance check to one offer. link()
 * gives back the stored link with the form's description, file and copy choice written over it.
 */
#include "offers/ui/OfferLinkDialog.h"

#include "offers/OfferEditing.h"

using namespace offers;

namespace {
DocumentLinkForm::Options options(Session &s, qint64 offerId)
{
    return {kPopisWidth, kSouborWidth, sharedOfferFolder(s, offerId), isSharedReference,
            [&s, offerId](const QString &soubor, bool copy) { return acceptLink(s, offerId, soubor, copy); }};
}
} // namespace

OfferLinkDialog::OfferLinkDialog(Session &s, qint64 offerId, const DocumentLink &link, bool adding, QWidget *parent)
    : DocumentLinkForm(s, options(s, offerId), link.Popis, link.File, link.CopyFile, adding, parent), m_link(link)
{
}

DocumentLink OfferLinkDialog::link() const
{
    // Starting from the stored link keeps every field the form does not edit.
    DocumentLink l = m_link;
    l.Popis = popis();
    l.File = soubor();
    l.CopyFile = copyFile();
    return l;
}
