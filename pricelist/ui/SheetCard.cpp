/*
 * Edits the name of one price-list sheet in a dialog, and opens that dialog for a new or a stored
 * sheet. editSheet checks the Add right for a new sheet, or prepares the record card for a stored
 * one, which sets the read-only flag and takes the lock. It then re-reads the stored sheet by ID
 * before building the card. The card's accept saves an edited copy and closes only when saveSheet
 * reports Saved. editSheet then returns the ID held by card.sheet().
 */
#include "pricelist/ui/SheetCard.h"

#include "core/Prompter.h"
#include "core/Session.h"
#include "core/locks/RecordLock.h"
#include "core/users/Rights.h"
#include "pricelist/ui/FormHelpers.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>

using namespace pricelist;

SheetCard::SheetCard(Session &s, const Sheet &sheet, bool readOnly, QWidget *parent)
    : QDialog(parent), m_s(s), m_sheet(sheet)
{
    setWindowTitle(QStringLiteral("Ceníkový list"));
    m_name = ui::lineEdit(kSheetNameWidth, this);
    m_name->setText(sheet.Nazev);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Storno"));
    // A read-only card still shows the name, but its OK button is disabled.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!readOnly);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Název listu"), m_name);
    form->addRow(buttons);
    resize(360, sizeHint().height());
}

void SheetCard::accept()
{
    // The edits go into a copy, so a failed save leaves m_sheet as it was loaded and the user can
    // simply correct the name and try again.
    Sheet edited = m_sheet;
    edited.Nazev = m_name->text();
    if (saveSheet(m_s, edited) != SaveResult::Saved) {
        m_name->setFocus();
        return;
    }
    // m_sheet takes the edits only after a successful save. editSheet returns card.sheet().ID, so
    // whatever ID the edited copy holds after saving is what the caller gets.
    m_sheet = edited;
    QDialog::accept();
}

qint64 editSheet(Session &s, qint64 id, QWidget *parent)
{
    bool readOnly = false;
    // Declared in this scope, the lock stays held until editSheet returns, which covers the whole
    // exec of the card.
    RecordLock lock;
    Sheet sheet;
    // Zero or a negative id means a new sheet, which needs only the Add right and starts from a
    // default-constructed Sheet.
    if (id <= 0) {
        if (!checkRight(s, Module::Cenik, Access::Add))
            return 0;
    } else {
        if (!prepareRecordCard(s, kSheetTable, id, readOnly, lock))
            return 0;
        // The company's sheets are scanned in full; if several had the same ID, the last one would
        // win.
        for (const Sheet &x : loadSheets(s.company))
            if (x.ID == id)
                sheet = x;
        if (sheet.ID != id) {  // gone meanwhile: never save it as a new sheet
            s.prompter.warning(kVanishedText);
            return 0;
        }
    }
    SheetCard card(s, sheet, readOnly, parent);
    // A cancelled or closed card yields 0, the same value as a refused right or a vanished sheet.
    return card.exec() == QDialog::Accepted ? card.sheet().ID : 0;
}
