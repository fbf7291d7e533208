#pragma once
#include "offers/OfferData.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;
struct Session;

// "Přidat odkaz na dokument" / "Opravit odkaz na dokument" of the offer card: description and
// file; adding offers to copy the file into the offer's shared folder. A shared-folder link
// cannot be browsed; its folder is shown beside it.
class OfferLinkDialog : public QDialog
{
    Q_OBJECT
public:
    // offerId: the offer edited (0 for one not stored yet).
    OfferLinkDialog(Session &s, qint64 offerId, const offers::DocumentLink &link, bool adding, QWidget *parent = nullptr);
    offers::DocumentLink link() const;
    // The file dialog; false when no file was chosen.
    bool chooseFile();

    void accept() override;

private:
    void linkChanged();

    Session &m_s;
    qint64 m_offerId;
    offers::DocumentLink m_link;
    QLineEdit *m_popis, *m_soubor, *m_folder;
    QLabel *m_folderLabel;
    QToolButton *m_browse;
    QCheckBox *m_copy;
};
