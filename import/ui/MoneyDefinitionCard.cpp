/*
 * Edits a Money import definition: its name, its description, and a Key=Value settings text with
 * one entry per line. The help below the editor describes those keys. The constructor loads a copy
 * of the given Definition. collect writes the widgets back into that copy and normalises the
 * settings text. accept checks the copy with validate and stores it with saveDefinition before
 * closing. definition() gives the copy to the caller. In read-only mode, every edit is read-only,
 * OK is disabled, and accept does nothing.
 */
#include "import/ui/MoneyDefinitionCard.h"

#include "core/Prompter.h"
#include "core/Session.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

using namespace import;

namespace {

const QString kKeysHelp = QStringLiteral(
    "Jeden údaj na řádek ve tvaru Klíč=Hodnota:<br>"
    "<b>YearPath</b> – složka účetního roku (soubory ObSezObj a ObPolObj),<br>"
    "<b>AgendaPath</b> – složka agendy (soubor SkSezZas, jen při převzetí cen),<br>"
    "<b>DataPath</b> – datová složka Money (pro informaci),<br>"
    "<b>ImportPC</b> – převzít ceny a nákupní ceny (-1 ano, 0 ne),<br>"
    "<b>DruhDokl</b> – druh dokladu Money, který se má importovat (výchozí N).<br>"
    "Tabulky se čtou ze souborů Money (*.dat) ve formátu dBase, nebo z výměnných souborů CSV "
    "(ObSezObj.csv, ObPolObj.csv, SkSezZas.csv) se jmény polí Money v prvním řádku.");

} // namespace

MoneyDefinitionCard::MoneyDefinitionCard(Session &s, const Definition &d, bool readOnly, QWidget *parent)
    : QDialog(parent), m_s(s), m_d(d), m_readOnly(readOnly)
{
    setObjectName(QStringLiteral("MoneyDefinitionCard"));
    setWindowTitle(QStringLiteral("Nastavení importu"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    const auto labelFor = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    m_name = new QLineEdit(d.nazev, this);
    // The name cannot be typed longer than kDefinitionNameWidth characters.
    m_name->setMaxLength(kDefinitionNameWidth);
    form->addRow(labelFor(QStringLiteral("Ná&zev definice:"), m_name), m_name);
    m_description = new QPlainTextEdit(d.popis, this);
    m_description->setTabChangesFocus(true);
    // The description is fixed at three text lines plus 12 pixels, leaving the stretch to the
    // settings editor.
    m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 3 + 12);
    form->addRow(labelFor(QStringLiteral("Pop&is:"), m_description), m_description);
    auto *kind = new QLabel(operationText(d.typOperace) + QStringLiteral("   (doklady z ekonomického systému Money)"), this);
    form->addRow(QStringLiteral("Typ operace:"), kind);

    // The settings as the user edits them: one line per key, line ends of the stored text (CR LF)
    // shown as plain lines.
    QString text = d.rawSettings;
    // Only CR LF pairs are turned into plain line ends here. collect turns each line end back into
    // CR LF when storing.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_settings = new QPlainTextEdit(text, this);
    m_settings->setTabChangesFocus(true);
    m_settings->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_settings->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_settings->setMinimumHeight(m_settings->fontMetrics().lineSpacing() * 6 + 12);
    auto *settingsLabel = labelFor(QStringLiteral("&Nastavení:"), m_settings);
    settingsLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    form->addRow(settingsLabel, m_settings);
    auto *help = new QLabel(kKeysHelp, this);
    help->setWordWrap(true);
    // Rich text is set explicitly so the <br> and <b> tags in kKeysHelp are rendered rather than
    // shown as text.
    help->setTextFormat(Qt::RichText);
    form->addRow(QString(), help);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(QStringLiteral("OK"));
    // OK is disabled in read-only mode, and accept also returns at once then. The dialog can then
    // be left only by Storno or by closing it.
    ok->setEnabled(!m_readOnly);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Storno"));
    connect(buttons, &QDialogButtonBox::accepted, this, &MoneyDefinitionCard::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &MoneyDefinitionCard::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addWidget(buttons);
    if (m_readOnly) {
        m_name->setReadOnly(true);
        m_description->setReadOnly(true);
        m_settings->setReadOnly(true);
    }
    resize(640, 500);
    m_name->setFocus();
}

void MoneyDefinitionCard::collect()
{
    // The name is trimmed, but the description is kept exactly as typed.
    m_d.nazev = m_name->text().trimmed();
    m_d.popis = m_description->toPlainText();
    // Stored with CR LF between the lines; blank lines and trailing spaces carry nothing.
    QStringList lines;
    // Any of CR LF, a lone CR, or LF splits lines. Each line is trimmed and empty ones are
    // dropped. For example, " a \n\n b" is stored as "a\r\nb".
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    for (const QString &line : m_settings->toPlainText().split(lineBreak)) {
        const QString kept = line.trimmed();
        if (!kept.isEmpty())
            lines << kept;
    }
    m_d.rawSettings = lines.join(QStringLiteral("\r\n"));
}

Definition MoneyDefinitionCard::definition()
{
    // After an accepted dialog, collect has already run. In every other case (Storno, read-only,
    // or a dialog still open), the widgets are collected now, so the caller gets what is shown.
    if (result() != QDialog::Accepted)
        collect();
    return m_d;
}

void MoneyDefinitionCard::accept()
{
    if (m_readOnly)
        return;
    collect();
    // A non-empty message from validate is shown as a warning, and the dialog stays open with the
    // entries.
    const QString problem = validate(m_d);
    if (!problem.isEmpty()) {
        m_s.prompter.warning(problem);
        return;
    }
    // If saveDefinition returns false, the dialog stays open and is not accepted.
    if (!saveDefinition(m_s, m_d))
        return;
    QDialog::accept();
}

