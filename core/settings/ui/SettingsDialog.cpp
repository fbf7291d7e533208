/*
 * Builds and runs the settings dialog on top of the form functions. The constructor fixes the
 * visible tabs, takes a snapshot of the stored values in m_shown, builds only the allowed pages
 * and fills them through showValues. On OK, accept gathers enteredValues, which is the snapshot
 * overlaid with the widgets of the visible tabs. It validates them and moves focus to the first
 * bad field, or else saves with the snapshot as the baseline for the number series. Between edits
 * the logo bytes and the chosen template code are held in m_logo and m_sablonaCode rather than in
 * widgets.
 */
#include "core/settings/ui/SettingsDialog.h"

#include "core/Prompter.h"
#include "core/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Nastaveni.Hodnota holds at most 255 characters.
constexpr int kValueWidth = 255;

// Text settings go through this helper so nothing longer than the column can be typed; callers may
// pass a smaller limit, as the five-character prefix does.
QLineEdit *lineEdit(const QString &name, int maxLength = kValueWidth)
{
    auto *e = new QLineEdit;
    e->setObjectName(name);
    e->setMaxLength(maxLength);
    return e;
}

// Rates are percentages from 0 to 100 with two decimals, for example 21.00 %.
QDoubleSpinBox *rateEdit(const QString &name)
{
    auto *e = new QDoubleSpinBox;
    e->setObjectName(name);
    e->setRange(0, 100);
    e->setDecimals(2);
    e->setSuffix(QStringLiteral(" %"));
    return e;
}
} // namespace

// m_tabs and m_shown are set before the body because the tab checks below and showValues read
// them.
SettingsDialog::SettingsDialog(Session &session, QWidget *parent, TemplateChooser chooseTemplate)
    : QDialog(parent), m_session(session), m_tabs(settingsTabs(session)), m_shown(readSettingsForm(session)),
      m_chooseTemplate(std::move(chooseTemplate))
{
    setWindowTitle(QStringLiteral("Nastavení"));
    m_pages = new QTabWidget(this);
    // Only the company and global pages are kept in members, because focusField switches to them;
    // the profile page has no validated field.
    if (m_tabs.company)
        m_pages->addTab(m_companyPage = buildCompanyTab(), QStringLiteral("Údaje o firmě"));
    if (m_tabs.global)
        m_pages->addTab(m_globalPage = buildGlobalTab(), QStringLiteral("Globální nastavení"));
    if (m_tabs.profile)
        m_pages->addTab(buildProfileTab(), QStringLiteral("Nastavení profilu uživatele"));

    auto *buttons = new QDialogButtonBox(this);
    // OK is the default button, so Enter in a field triggers accept.
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SettingsDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(buttons);
    // showValues runs last, once every widget of the visible tabs exists, since it writes into
    // them.
    showValues();
}

QWidget *SettingsDialog::buildCompanyTab()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout;
    const QStringList labels = {"Název", "Ulice", "PSČ",  "Místo", "Stát",   "IČO",
                                "DIČ",   "Telefon", "Fax", "Mobil", "E-mail", "Internet"};
    // Edits are named firma1 to firma12 by position; the label order must match the field order
    // used in showValues and enteredValues.
    for (int i = 0; i < labels.size(); ++i) {
        m_firma << lineEdit(QStringLiteral("firma%1").arg(i + 1));
        form->addRow(labels[i], m_firma.last());
    }
    // The first edit is renamed nazev after the loop, replacing firma1.
    m_firma.first()->setObjectName(QStringLiteral("nazev"));

    m_logoView = new QLabel;
    m_logoView->setObjectName(QStringLiteral("logo"));
    m_logoView->setFixedSize(240, 160);
    m_logoView->setFrameShape(QFrame::StyledPanel);
    m_logoView->setAlignment(Qt::AlignCenter);
    m_logoView->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is built anew on each right-click and lives on the stack while exec runs.
    connect(m_logoView, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        connect(menu.addAction(QStringLiteral("Načíst ze souboru")), &QAction::triggered, this, &SettingsDialog::loadLogo);
        connect(menu.addAction(QStringLiteral("Smazat")), &QAction::triggered, this, [this] {
            // Clearing only changes the dialog; the empty array reaches writeLogo when OK saves.
            m_logo.clear();
            showLogo();
        });
        menu.exec(m_logoView->mapToGlobal(at));
    });
    auto *hint = new QLabel(QStringLiteral("Pokud chcete tisknout Vaše grafické logo, použijte obrázek ve formátu BMP "
                                           "s poměrem stran 3:2 (více informací získáte v nápovědě)."));
    hint->setWordWrap(true);
    hint->setFixedWidth(m_logoView->width());
    auto *logoColumn = new QVBoxLayout;
    logoColumn->addWidget(m_logoView);
    logoColumn->addWidget(hint);
    logoColumn->addStretch();

    auto *layout = new QHBoxLayout(page);
    layout->addLayout(form, 1);
    layout->addLayout(logoColumn);
    return page;
}

QWidget *SettingsDialog::buildGlobalTab()
{
    auto *page = new QWidget;

    auto *series = new QGroupBox(QStringLiteral("Číselná řada pro nabídky"));
    m_prefix = lineEdit(QStringLiteral("prefix"), 5);
    // textEdited fires only for user typing, so the setText here does not re-enter; the cursor is
    // restored because setText moves it to the end.
    connect(m_prefix, &QLineEdit::textEdited, this, [this](const QString &text) {
        const int at = m_prefix->cursorPosition();
        m_prefix->setText(text.toUpper());
        m_prefix->setCursorPosition(at);
    });
    m_cislo = new QSpinBox;
    m_cislo->setObjectName(QStringLiteral("cislo"));
    m_cislo->setRange(1, 999999999);
    m_pocetMist = new QSpinBox;
    m_pocetMist->setObjectName(QStringLiteral("pocetMist"));
    m_pocetMist->setRange(3, 5);
    auto *seriesForm = new QFormLayout(series);
    seriesForm->addRow(QStringLiteral("Prefix"), m_prefix);
    seriesForm->addRow(QStringLiteral("Příští číslo"), m_cislo);
    seriesForm->addRow(QStringLiteral("Počet míst"), m_pocetMist);

    auto *pictures = new QGroupBox(QStringLiteral("Úložiště obrázků"));
    m_pictureFolder = lineEdit(QStringLiteral("ulozisteObrazku"));
    // The folder stays read-only until changePictureFolder gets a yes to its warning.
    m_pictureFolder->setReadOnly(true);
    auto *change = new QPushButton(QStringLiteral("Změnit"));
    // With autoDefault off, Enter in the dialog keeps going to OK even while this button has
    // focus.
    change->setAutoDefault(false);
    connect(change, &QPushButton::clicked, this, &SettingsDialog::changePictureFolder);
    auto *picturesRow = new QHBoxLayout(pictures);
    picturesRow->addWidget(m_pictureFolder, 1);
    picturesRow->addWidget(change);

    m_sazba = rateEdit(QStringLiteral("sazbaDph"));
    m_snizenaSazba = rateEdit(QStringLiteral("snizenaSazbaDph"));
    m_zaokrouhlit = new QCheckBox(QStringLiteral("zaokrouhlit cenu celkem"));
    m_zaokrouhlit->setObjectName(QStringLiteral("zaokrouhlit"));
    m_symbolMeny = lineEdit(QStringLiteral("symbolMeny"));
    m_historie = new QComboBox;
    m_historie->setObjectName(QStringLiteral("historie"));
    // The combo index is what is read and written as urovenHistorie, so the items must stay in
    // this order.
    m_historie->addItems({QStringLiteral("Vypnuto"), QStringLiteral("Základní"), QStringLiteral("Podrobné")});
    auto *other = new QFormLayout;
    other->addRow(QStringLiteral("Základní sazba DPH"), m_sazba);
    other->addRow(QStringLiteral("Snížená sazba DPH"), m_snizenaSazba);
    other->addRow(QString(), m_zaokrouhlit);
    other->addRow(QStringLiteral("Symbol domácí měny"), m_symbolMeny);
    other->addRow(QStringLiteral("Historie akcí"), m_historie);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(series);
    layout->addWidget(pictures);
    layout->addLayout(other);
    layout->addStretch();
    return page;
}

QWidget *SettingsDialog::buildProfileTab()
{
    auto *page = new QWidget;
    auto check = [](const QString &name, const QString &text) {
        auto *c = new QCheckBox(text);
        c->setObjectName(name);
        return c;
    };
    m_tisk = check(QStringLiteral("tisk"), QStringLiteral("po vytvoření nové nabídky automaticky nabídnout tisk"));
    m_useSablona = check(QStringLiteral("useSablona"), QStringLiteral("pro novou nabídku automaticky použít šablonu"));
    // The template is chosen in the template list, where templates can also be added and edited.
    m_sablona = new QLineEdit;
    m_sablona->setObjectName(QStringLiteral("sablona"));
    m_sablona->setReadOnly(true);
    // Together with read-only, no focus keeps the box display-only; the code changes through the
    // chooser alone.
    m_sablona->setFocusPolicy(Qt::NoFocus);
    m_chooseSablona = new QToolButton;
    m_chooseSablona->setObjectName(QStringLiteral("chooseSablona"));
    m_chooseSablona->setText(QStringLiteral("..."));
    m_chooseSablona->setToolTip(QStringLiteral("Výběr šablony ze seznamu šablon"));
    connect(m_chooseSablona, &QToolButton::clicked, this, [this] { chooseTemplate(); });
    // clicked fires only on user clicks, not on setChecked, so the setChecked calls in showValues
    // and in this handler do not re-enter it.
    connect(m_useSablona, &QCheckBox::clicked, this, [this](bool on) {
        // Ticked without a template: the list opens at once; closing it unticks the box.
        if (on && m_sablonaCode.isEmpty() && !chooseTemplate())
            m_useSablona->setChecked(false);
        showTemplate();
    });
    m_nezobrazovatNC = check(QStringLiteral("nezobrazovatNC"),
                             QStringLiteral("standardně v programu nezobrazovat zisk a nákupní cenu"));
    m_dotaz = check(QStringLiteral("dotaz"), QStringLiteral("dotázat se při opuštění nabídky bez uložení (doporučeno)"));
    m_hromadne = check(QStringLiteral("hromadne"),
                       QStringLiteral("přidávat ozn. ceník. položky hromadně (bez dotazu na počet mj)"));

    auto *templateRow = new QHBoxLayout;
    templateRow->addWidget(m_useSablona);
    templateRow->addWidget(m_sablona, 1);
    templateRow->addWidget(m_chooseSablona);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_tisk);
    layout->addLayout(templateRow);
    layout->addWidget(m_nezobrazovatNC);
    layout->addWidget(m_dotaz);
    layout->addWidget(m_hromadne);
    layout->addStretch();
    return page;
}

void SettingsDialog::showValues()
{
    // Every value shown comes from the snapshot taken in the constructor, not from the session.
    const SettingsFormValues &v = m_shown;
    const CompanySettings &c = v.company;
    if (m_tabs.company) {
        const QString firma[] = {c.nazev, c.ulice, c.psc,   c.misto, c.stat,  c.ico,
                                 c.dic,   c.telefon, c.fax, c.mobil, c.email, c.internet};
        // The array lists fields in the same order as the labels in buildCompanyTab, so index i
        // goes to edit i.
        for (int i = 0; i < m_firma.size(); ++i)
            m_firma[i]->setText(firma[i]);
        m_logo = c.logo;
        showLogo();
    }
    if (m_tabs.global) {
        m_prefix->setText(v.series.prefix);
        m_cislo->setValue(v.series.cislo);
        m_pocetMist->setValue(v.series.pocetMist);
        m_pictureFolder->setText(c.ulozisteObrazku);
        m_sazba->setValue(c.sazbaDph);
        m_snizenaSazba->setValue(c.snizenaSazbaDph);
        m_zaokrouhlit->setChecked(c.zaokrouhlitCelkem);
        m_symbolMeny->setText(c.symbolMeny);
        m_historie->setCurrentIndex(c.urovenHistorie);
    }
    if (m_tabs.profile) {
        m_tisk->setChecked(v.tiskPoVytvoreni);
        m_sablonaCode = v.sablona;
        // The box is ticked exactly when a code is stored; the code stays in m_sablonaCode even
        // after unticking, so ticking again restores it without opening the list.
        m_useSablona->setChecked(!v.sablona.isEmpty());
        showTemplate();
        m_nezobrazovatNC->setChecked(v.nezobrazovatNC);
        m_dotaz->setChecked(v.dotazPriOpusteni);
        m_hromadne->setChecked(v.hromadneVlozeni);
    }
}

SettingsFormValues SettingsDialog::enteredValues() const
{
    // Starting from the snapshot keeps the stored values for fields of hidden tabs, which
    // saveSettingsForm may then write back unchanged.
    SettingsFormValues v = m_shown;
    CompanySettings &c = v.company;
    if (m_tabs.company) {
        QString *firma[] = {&c.nazev, &c.ulice, &c.psc,   &c.misto, &c.stat,  &c.ico,
                            &c.dic,   &c.telefon, &c.fax, &c.mobil, &c.email, &c.internet};
        for (int i = 0; i < m_firma.size(); ++i)
            *firma[i] = m_firma[i]->text();
        c.logo = m_logo;
    }
    if (m_tabs.global) {
        v.series.prefix = m_prefix->text();
        v.series.cislo = m_cislo->value();
        v.series.pocetMist = m_pocetMist->value();
        c.ulozisteObrazku = m_pictureFolder->text();
        c.sazbaDph = m_sazba->value();
        c.snizenaSazbaDph = m_snizenaSazba->value();
        c.zaokrouhlitCelkem = m_zaokrouhlit->isChecked();
        c.symbolMeny = m_symbolMeny->text();
        c.urovenHistorie = m_historie->currentIndex();
    }
    if (m_tabs.profile) {
        v.tiskPoVytvoreni = m_tisk->isChecked();
        // An unticked box saves an empty code, which means no template.
        v.sablona = m_useSablona->isChecked() ? m_sablonaCode : QString();
        v.nezobrazovatNC = m_nezobrazovatNC->isChecked();
        v.dotazPriOpusteni = m_dotaz->isChecked();
        v.hromadneVlozeni = m_hromadne->isChecked();
    }
    return v;
}

void SettingsDialog::showLogo()
{
    // A null pixmap clears the label; this covers both an empty logo and bytes that do not decode.
    QPixmap picture;
    if (!m_logo.isEmpty())
        picture.loadFromData(m_logo);
    // Scaled into the contents rect inside the frame with the aspect ratio kept: a 3:2 image fills
    // it, while a 2:1 image is bounded by the width and leaves bands above and below.
    m_logoView->setPixmap(picture.isNull() ? QPixmap()
                                           : picture.scaled(m_logoView->contentsRect().size(), Qt::KeepAspectRatio,
                                                            Qt::SmoothTransformation));
}

void SettingsDialog::loadLogo()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Načíst ze souboru"), QString(),
                                                      QStringLiteral("Bitmapy (*.bmp);;Všechny soubory (*)"));
    // An empty name means the file dialog was cancelled.
    if (file.isEmpty())
        return;
    QFile f(file);
    QByteArray data;
    // A file that cannot be opened leaves data empty, which fails the image check below and gives
    // the same error.
    if (f.open(QIODevice::ReadOnly))
        data = f.readAll();
    if (QImage::fromData(data).isNull()) {
        m_session.prompter.error(QStringLiteral("Soubor %1 nelze načíst jako obrázek.").arg(file));
        return;
    }
    // The raw file bytes are kept, not a re-encoded image, so the stored logo keeps its own
    // format.
    m_logo = data;
    showLogo();
}

void SettingsDialog::changePictureFolder()
{
    // The field becomes editable only after a yes, and stays editable for the rest of this dialog.
    if (!m_session.prompter.question(
            QStringLiteral("Upozornění: funkce \"změna úložiště obrázků\" je určena pouze pro zkušené uživatele, "
                           "nedoporučuje se provádět její změnu.\n\nOpravdu chcete pokračovat?")))
        return;
    m_pictureFolder->setReadOnly(false);
    m_pictureFolder->setFocus();
}

void SettingsDialog::focusField(SettingsField field)
{
    // Nazev maps to the first company edit, Prefix to the prefix edit, and every other value to
    // the currency symbol.
    QWidget *widget = field == SettingsField::Nazev ? static_cast<QWidget *>(m_firma.first())
                      : field == SettingsField::Prefix ? static_cast<QWidget *>(m_prefix)
                                                       : static_cast<QWidget *>(m_symbolMeny);
    // Only Nazev lives on the company page; Prefix and SymbolMeny are both on the global page.
    m_pages->setCurrentWidget(field == SettingsField::Nazev ? m_companyPage : m_globalPage);
    widget->setFocus();
}

void SettingsDialog::accept()
{
    // Validation runs on the entered values before any write, so a failed check leaves the
    // database and the session untouched.
    const SettingsFormValues values = enteredValues();
    const SettingsField failed = validateSettingsForm(m_session, values, m_tabs);
    if (failed != SettingsField::None) {
        focusField(failed);
        return;
    }
    // The dialog stays open when saving fails; saveSettingsForm has already shown the message.
    if (saveSettingsForm(m_session, values, m_shown, m_tabs))
        QDialog::accept();
}

void SettingsDialog::showTemplate()
{
    // Falls back to the bare code, which is also the text when none is set; matching ignores case,
    // and each call queries the templates again.
    QString text = m_sablonaCode;
    // A template deleted since it was chosen is shown by its stored code.
    for (const TemplateChoice &t : offerTemplateChoices(m_session))
        if (t.zkratka.compare(m_sablonaCode, Qt::CaseInsensitive) == 0)
            text = t.zkratka + QStringLiteral(" - ") + t.nazev;
    m_sablona->setText(text);
    // The code box and the chooser follow the check box, and the chooser also needs a callback.
    m_sablona->setEnabled(m_useSablona->isChecked());
    m_chooseSablona->setEnabled(m_useSablona->isChecked() && m_chooseTemplate);
}

bool SettingsDialog::chooseTemplate()
{
    // Without a callback there is nothing to choose from, and the result is the same as closing
    // without a choice.
    if (!m_chooseTemplate)
        return false;
    // The current code is passed to the list; a nullopt result leaves m_sablonaCode as it was.
    const std::optional<QString> code = m_chooseTemplate(m_session, m_sablonaCode, this);
    if (code)
        m_sablonaCode = *code;
    // Runs even without a choice, so the shown name is refreshed after templates were edited in
    // the list.
    showTemplate();
    return code.has_value();
}

bool openSettingsDialog(Session &session, QWidget *parent, TemplateChooser chooseTemplate)
{
    // The dialog lives on the stack and exec blocks; Accepted means accept reached QDialog::accept
    // after a successful save.
    SettingsDialog dialog(session, parent, std::move(chooseTemplate));
    return dialog.exec() == QDialog::Accepted;
}

QPixmap companyLogo(const Session &session)
{
    // Reads the session settings, which saveSettingsForm refreshes after a commit; bytes that fail
    // to decode give a null pixmap.
    QPixmap picture;
    if (!session.settings.logo.isEmpty())
        picture.loadFromData(session.settings.logo);
    return picture;
}
