/*
 * Lets the user export or import a transfer package through one modal dialog that stacks two
 * pages: the direction page, built from the remembered choices, and a working page with a message,
 * a bar and a cancel link. OK passes the page's choices and a PageProgress to transfer::runExport
 * or transfer::runImport. The logic drives that PageProgress to show the working page, move the
 * bar, poll for a cancel and return to the direction page. The m_working flag is set by
 * showWorkingPage and cleared by endWork; while it is set, OK is ignored and Esc or the close
 * button only request a cancel.
 */
#include "transfer/ui/TransferDialog.h"

#include "core/Progress.h"
#include "core/Session.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <optional>

// The working page is this dialog's working window: the logic shows, advances and polls it.
class TransferDialog::PageProgress : public Progress
{
public:
    // Holds only a reference to the dialog, which owns this object through m_progress, so the
    // dialog always outlives it.
    explicit PageProgress(TransferDialog &d) : m_d(d) {}
    void show(const QString &message, bool cancellable) override
    {
        m_d.showWorkingPage(message, cancellable);
        m_since.start();
        // User input is excluded so the working page is painted before the work starts, while no
        // click or key is handled yet.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    void hide() override { m_d.endWork(); }
    void setPercent(int percent) override { m_d.m_bar->setValue(percent); }
    bool cancelRequested() override
    {
        // The logic asks every tenth row; the window takes the user's input a few dozen times a second.
        if (!m_since.isValid() || m_since.elapsed() >= 40) {
            // The full event pass lets the cancel link, Esc and the close button reach
            // requestCancel before Progress::cancelRequested is asked.
            QApplication::processEvents();
            m_since.restart();
        }
        return Progress::cancelRequested();
    }

private:
    TransferDialog &m_d;
    QElapsedTimer m_since;
};

// What the export and the import page differ in: their texts and the choices they start with.
struct TransferDialog::DirectionPage
{
    QString title;
    QString note;
    QString what;
    QString pathLabel;
    bool addresses = true;
    // Set only for the import, so buildDirectionPage creates m_fullSync only on the import page.
    std::optional<bool> fullSync; // the import's full synchronisation of the address book
    bool priceList = true;
    QString path;

    // Picks the texts by direction and takes the starting choices from the stored export or import
    // choice of the current user.
    static DirectionPage of(Session &s, transfer::Direction direction)
    {
        const bool exporting = direction == transfer::Direction::Export;
        DirectionPage p;
        p.title = exporting ? QStringLiteral("Export dat na jiný počítač") : QStringLiteral("Import dat z jiného počítače");
        p.note = exporting ? QStringLiteral("Přenosový soubor přenese adresář firem a ceník do programu na jiném počítači "
                                            "(notebook, pobočka). Nejde o zálohu dat: nepřenáší nabídky, odkazy na "
                                            "dokumenty, identifikátory ani obrázky.")
                           : QStringLiteral("Import převezme adresář firem a ceník z přenosového souboru vytvořeného na jiném "
                                            "počítači a přepíše jimi odpovídající data této firmy. Nejde o obnovu ze "
                                            "zálohy: nabídky, odkazy na dokumenty, identifikátory a obrázky zůstanou, jak jsou.");
        p.what = exporting ? QStringLiteral("Exportovat") : QStringLiteral("Importovat");
        p.pathLabel = exporting ? QStringLiteral("&Uložit do souboru:") : QStringLiteral("Přenosový &soubor:");
        if (exporting) {
            const transfer::ExportChoice c = transfer::loadExportChoice(s);
            p.addresses = c.addresses;
            p.priceList = c.priceList;
            p.path = c.path;
        } else {
            const transfer::ImportChoice c = transfer::loadImportChoice(s);
            p.addresses = c.addresses;
            p.fullSync = c.fullSync;
            p.priceList = c.priceList;
            p.path = c.path;
        }
        return p;
    }
};

// m_progress can be made in the initialiser list because PageProgress only stores the reference
// and does nothing with the dialog until a run.
TransferDialog::TransferDialog(Session &session, transfer::Direction direction, QWidget *parent)
    : QDialog(parent), m_s(session), m_direction(direction), m_progress(std::make_unique<PageProgress>(*this))
{
    setObjectName(QStringLiteral("TfrmSynchronization"));
    setWindowTitle(QStringLiteral("Synchronizace dat"));
    auto *layout = new QVBoxLayout(this);
    m_pages = new QStackedWidget(this);
    // The order of addWidget fixes the page indexes: 0 is the direction page and 1 the working
    // page, which showWorkingPage and endWork switch between.
    m_directionPage = buildDirectionPage(DirectionPage::of(m_s, direction));
    m_pages->addWidget(m_directionPage);
    m_pages->addWidget(buildWorkingPage());
    layout->addWidget(m_pages, 1);
    layout->addSpacing(6);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    m_close = new QPushButton(QStringLiteral("Zavřít"), this);
    // Turning off auto-default keeps Enter on OK, the default button, even while Zavřít has focus.
    m_close->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &TransferDialog::run);
    connect(m_close, &QPushButton::clicked, this, &TransferDialog::reject);
    setMinimumWidth(560);
}

// Defined here rather than in the header because std::unique_ptr needs the complete PageProgress
// type to delete it.
TransferDialog::~TransferDialog() = default;

Progress &TransferDialog::progress() { return *m_progress; }

QWidget *TransferDialog::buildDirectionPage(const DirectionPage &setup)
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(QStringLiteral("<b>") + setup.title + QStringLiteral("</b>"), page);
    auto *note = new QLabel(setup.note, page);
    note->setWordWrap(true);
    auto *what = new QGroupBox(setup.what, page);
    auto *whatLayout = new QVBoxLayout(what);
    m_addresses = new QCheckBox(QStringLiteral("&adresář firem"), what);
    m_addresses->setChecked(setup.addresses);
    whatLayout->addWidget(m_addresses);
    if (setup.fullSync) {
        m_fullSync = new QCheckBox(
            QStringLiteral("&plná synchronizace (smaže zároveň všechny adresy, které neexistují v přenosovém souboru)"), what);
        m_fullSync->setChecked(*setup.fullSync);
        // The full synchronisation is enabled only while the address book is checked, and the
        // connection keeps it in step. Its checked state is still sent to runImport when it is
        // disabled.
        m_fullSync->setEnabled(setup.addresses);
        connect(m_addresses, &QCheckBox::toggled, m_fullSync, &QCheckBox::setEnabled);
        auto *indented = new QHBoxLayout;
        indented->addSpacing(24);
        indented->addWidget(m_fullSync, 1);
        whatLayout->addLayout(indented);
    }
    m_priceList = new QCheckBox(QStringLiteral("&ceník"), what);
    m_priceList->setChecked(setup.priceList);
    whatLayout->addWidget(m_priceList);

    m_path = new QLineEdit(setup.path, page);
    auto *browse = new QPushButton(QStringLiteral("..."), page);
    // Keeps Enter in the path field from opening the file dialog.
    browse->setAutoDefault(false);
    browse->setToolTip(QStringLiteral("Vybrat soubor"));
    connect(browse, &QPushButton::clicked, this, &TransferDialog::choosePath);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(m_path, 1);
    pathRow->addWidget(browse);
    auto *pathLabel = new QLabel(setup.pathLabel, page);
    pathLabel->setBuddy(m_path);

    layout->addWidget(title);
    layout->addWidget(note);
    layout->addWidget(what);
    layout->addWidget(pathLabel);
    layout->addLayout(pathRow);
    layout->addStretch();
    return page;
}

QWidget *TransferDialog::buildWorkingPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    m_message = new QLabel(page);
    m_message->setAlignment(Qt::AlignCenter);
    QFont f = m_message->font();
    f.setBold(true);
    m_message->setFont(f);
    m_bar = new QProgressBar(page);
    m_bar->setRange(0, 100);
    m_cancel = new QLabel(QStringLiteral("<a href=\"#\">[přerušit]</a>"), page);
    m_cancel->setAlignment(Qt::AlignCenter);
    m_cancel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    m_cancel->setFocusPolicy(Qt::StrongFocus);
    m_cancel->setToolTip(QStringLiteral("Přerušit operaci (Esc)"));
    // The link's target is never used; activating it only requests a cancel.
    connect(m_cancel, &QLabel::linkActivated, this, [this] { m_progress->requestCancel(); });
    layout->addStretch();
    layout->addWidget(m_message);
    layout->addWidget(m_bar);
    layout->addWidget(m_cancel);
    layout->addStretch();
    return page;
}

void TransferDialog::choosePath()
{
    const QString filter = QStringLiteral("Přenosové soubory (*.dat);;Všechny soubory (*.*)");
    QFileDialog dlg(this, m_direction == transfer::Direction::Export ? QStringLiteral("Uložit přenosový soubor")
                                                                     : QStringLiteral("Otevřít přenosový soubor"));
    dlg.setNameFilter(filter);
    dlg.setDefaultSuffix(QStringLiteral("dat"));
    dlg.setAcceptMode(m_direction == transfer::Direction::Export ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(m_direction == transfer::Direction::Export ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The overwrite question is the program's own, asked on OK.
    dlg.setOption(QFileDialog::DontConfirmOverwrite);
    const QFileInfo current(m_path->text().trimmed());
    // A non-empty path is preselected as an absolute path, so a relative path typed by the user is
    // resolved against the current directory.
    if (!m_path->text().trimmed().isEmpty())
        dlg.selectFile(current.absoluteFilePath());
    // If the dialog is accepted with no selected file, the typed path is left as it is.
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
        m_path->setText(dlg.selectedFiles().first());
}

void TransferDialog::showWorkingPage(const QString &message, bool cancellable)
{
    m_working = true;
    m_message->setText(message);
    m_bar->setValue(0);
    m_cancel->setVisible(cancellable);
    // Both buttons are disabled, so during a run only Esc, the close button and the cancel link
    // act, all through a cancel request.
    m_ok->setEnabled(false);
    m_close->setEnabled(false);
    m_pages->setCurrentIndex(1);
    // Focus goes to the link so the keyboard can activate it. When the page is not cancellable,
    // the link is hidden.
    if (cancellable)
        m_cancel->setFocus();
}

void TransferDialog::endWork()
{
    m_working = false;
    m_pages->setCurrentIndex(0);
    m_ok->setEnabled(true);
    m_close->setEnabled(true);
}

void TransferDialog::run()
{
    // Events are processed while a run is still on the stack, so this guard keeps a second run
    // from starting inside the first.
    if (m_working)
        return;
    bool ok = false;
    if (m_direction == transfer::Direction::Export)
        ok = transfer::runExport(m_s, {m_path->text(), m_addresses->isChecked(), m_priceList->isChecked()}, *m_progress);
    else
        ok = transfer::runImport(
            m_s, {m_path->text(), m_addresses->isChecked(), m_fullSync->isChecked(), m_priceList->isChecked()}, *m_progress);
    // Success closes the dialog. A failure or a cancel leaves it open with the focus on the path,
    // ready for another try.
    if (ok)
        accept();
    else
        m_path->setFocus();
}

void TransferDialog::reject()
{
    // While the transfer runs, Esc and the window's close button mean "[přerušit]".
    if (m_working) {
        // When the work cannot be cancelled, Esc and the close button do nothing at all.
        if (m_cancel->isVisible())
            m_progress->requestCancel();
        return;
    }
    QDialog::reject();
}

void TransferDialog::closeEvent(QCloseEvent *event)
{
    if (m_working) {
        reject();
        // The close is ignored, so the window stays open until the logic ends the work.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void openTransferDialog(Session &session, transfer::Direction direction, QWidget *parent)
{
    if (!transfer::mayOpen(session, direction))
        return;
    // The dialog is created on the stack and run modally, so it is destroyed when exec returns.
    TransferDialog dlg(session, direction, parent);
    dlg.exec();
}
