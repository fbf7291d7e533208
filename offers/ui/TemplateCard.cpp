/*
 * The card for one offer template. The constructor fills its fields from a copy of the template,
 * and accept() copies the edited fields back and passes that copy to saveTemplate, together with
 * the code the record had when it was read. The two HTML texts are never typed into directly:
 * editText opens a RichTextDialog and writes the result straight into the copy and its preview.
 * editTemplate checks the right, locks and re-reads a stored template, then runs the card modally
 * and returns the ID held by the copy after saving.
 */
#include "offers/ui/TemplateCard.h"

#include "core/Prompter.h"
#include "core/Session.h"
#include "core/locks/RecordLock.h"
#include "offers/OfferList.h"
#include "offers/ui/RichTextEdit.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace offers;

// m_storedCode is empty for a new template (ID 0) and is the code as read otherwise. It is handed
// unchanged to saveTemplate on every OK.
TemplateCard::TemplateCard(Session &s, const OfferTemplate &t, bool readOnly, QWidget *parent)
    : QDialog(parent), m_s(s), m_t(t), m_storedCode(t.ID ? t.Zkratka : QString())
{
    setWindowTitle(QStringLiteral("Detail šablony"));
    // The line edits are capped by QLineEdit's maximum length at kTemplateCodeWidth or
    // kPopisWidth, so the user cannot type past the column width.
    const auto line = [this](int width, const QString &text) {
        auto *e = new QLineEdit(text, this);
        e->setMaxLength(width);
        return e;
    };
    m_zkratka = line(kTemplateCodeWidth, t.Zkratka);
    m_nazev = line(kPopisWidth, t.Nazev);
    m_nadpis = line(kPopisWidth, t.Nadpis);
    // The previews are read-only and take no focus, so Tab skips them. The texts change only
    // through the buttons beside them.
    const auto text = [this](const QString &html) {
        auto *e = new QTextEdit(this);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setHtml(html);
        return e;
    };
    m_textPred = text(t.TextPred);
    m_textZa = text(t.TextZa);
    auto *before = new QPushButton(QStringLiteral("Text před položkami"), this);
    auto *after = new QPushButton(QStringLiteral("Text za položkami"), this);
    // Without setAutoDefault(false), a text button with focus would become the dialog's default,
    // and Enter would open the editor instead of pressing OK.
    for (QPushButton *b : {before, after})
        b->setAutoDefault(false);
    connect(before, &QPushButton::clicked, this, [this] { editText(true); });
    connect(after, &QPushButton::clicked, this, [this] { editText(false); });
    m_auto = new QCheckBox(QStringLiteral("nastavit \"platnost do\""), this);
    m_auto->setChecked(t.AutoPlatnostDo);
    // The spin box takes 0 to kMaxValidityDays. It is enabled only while the check box is ticked,
    // first from AutoPlatnostDo and then through the toggled connection. Its value is kept and
    // saved by accept() even while it is disabled.
    m_days = new QSpinBox(this);
    m_days->setRange(0, kMaxValidityDays);
    m_days->setValue(t.AutoPlatnostPocet);
    m_days->setEnabled(t.AutoPlatnostDo);
    connect(m_auto, &QCheckBox::toggled, m_days, &QWidget::setEnabled);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Zkratka šablony"), this), 0, 0);
    grid->addWidget(m_zkratka, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Název šablony"), this), 1, 0);
    grid->addWidget(m_nazev, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Nadpis dokladu"), this), 2, 0);
    grid->addWidget(m_nadpis, 2, 1);
    grid->addWidget(before, 3, 0, Qt::AlignTop);
    grid->addWidget(m_textPred, 3, 1);
    grid->addWidget(after, 4, 0, Qt::AlignTop);
    grid->addWidget(m_textZa, 4, 1);
    auto *validity = new QHBoxLayout;
    validity->addWidget(m_auto);
    validity->addWidget(m_days);
    validity->addWidget(new QLabel(QStringLiteral("dnů od data vystavení"), this));
    validity->addStretch();
    grid->addLayout(validity, 5, 0, 1, 2);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    // When the lock reports readOnly, OK is disabled, so only Storno can close the card and
    // nothing is saved.
    ok->setEnabled(!readOnly);
    buttons->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole);
    // OK reaches the overriding accept(), which saves first. QDialog::accept runs only after
    // saveTemplate returns Saved.
    connect(buttons, &QDialogButtonBox::accepted, this, &TemplateCard::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    resize(620, 460);
    m_zkratka->setFocus();
}

// html is a reference into m_t, so an accepted edit changes the card's copy and its preview at
// once. Storno in the editor leaves both untouched. Nothing is stored until OK saves the card.
void TemplateCard::editText(bool before)
{
    QString &html = before ? m_t.TextPred : m_t.TextZa;
    RichTextDialog editor(html, this);
    if (editor.exec() != QDialog::Accepted)
        return;
    html = editor.html();
    (before ? m_textPred : m_textZa)->setHtml(html);
}

// The texts are already in m_t through editText. Only the line edits and the validity controls are
// copied back here.
void TemplateCard::accept()
{
    m_t.Zkratka = m_zkratka->text();
    m_t.Nazev = m_nazev->text();
    m_t.Nadpis = m_nadpis->text();
    m_t.AutoPlatnostDo = m_auto->isChecked();
    m_t.AutoPlatnostPocet = m_days->value();
    // Saved closes the card with Accepted. KeepOpen puts whatever code saveTemplate left in m_t
    // back into the field and focuses it for correction. Failed sets the flag read by saveFailed()
    // and closes the card with Rejected.
    switch (saveTemplate(m_s, m_t, m_storedCode)) {
    case TemplateSave::Saved:
        QDialog::accept();
        break;
    case TemplateSave::KeepOpen:
        m_zkratka->setText(m_t.Zkratka);
        m_zkratka->setFocus();
        break;
    case TemplateSave::Failed:
        m_failed = true;
        reject();
        break;
    }
}

// id 0 asks for the Add right and opens an empty template; any other id asks for Edit. The
// function returns 0 when the right is missing, the lock fails, the record is gone or the card is
// not accepted.
qint64 editTemplate(Session &s, qint64 id, QWidget *parent)
{
    if (!checkRight(s, Module::Nabidky, id ? Access::Edit : Access::Add))
        return 0;
    OfferTemplate t;
    bool readOnly = false;
    // The lock lives until the function returns, so it is held through card.exec(). For a new
    // template it stays default-constructed.
    RecordLock lock;
    if (id) {
        // Locked before the read, so the template cannot be deleted in between.
        lock = RecordLock::forCard(s, kTemplateTable, id, readOnly);
        if (!lock)
            return 0;
        const std::optional<OfferTemplate> stored = loadTemplate(s.company, id);
        if (!stored) {
            s.prompter.warning(kLostRecordText);
            return 0;
        }
        t = *stored;
    }
    TemplateCard card(s, t, readOnly, parent);
    // The ID is read from the card's copy after saveTemplate ran with it. For a new template it is
    // therefore whatever the save put into t.ID.
    return card.exec() == QDialog::Accepted ? card.offerTemplate().ID : 0;
}
