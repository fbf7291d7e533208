/*
 * Adapts the shared document-link form to the address book. The options supply the column widths,
 * the company's shared folder, a check for shared links, and a callback run on the chosen file.
 * link() writes the form's values onto a copy of the original link, so other members of the link
 * are kept.
 */
#include "addressbook/ui/DocumentLinkDialog.h"

using namespace addressbook;

namespace {
DocumentLinkForm::Options options(Session &s, qint64 companyId)
{
    return {Width::Popis, Width::Soubor, sharedFolder(s, companyId), isSharedLink,
            [&s, companyId](const QString &soubor, bool copy) { return acceptLink(s, companyId, soubor, copy); }};
}
} // namespace

DocumentLinkDialog::DocumentLinkDialog(Session &s, qint64 companyId, const DocumentLink &link, bool adding, QWidget *parent)
    : DocumentLinkForm(s, options(s, companyId), link.popis, link.file, link.copyFile, adding, parent), m_link(link)
{
}

DocumentLink DocumentLinkDialog::link() const
{
    DocumentLink l = m_link;
    l.popis = popis();
    l.file = soubor();
    l.copyFile = copyFile();
    return l;
}
