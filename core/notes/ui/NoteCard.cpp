/*
 * Dialog that edits one note. The constructor copies the note's fields into widgets and builds a
 * format toolbar that applies character formats at the editor's cursor. The toolbar also follows
 * the cursor's format back into the buttons, font box and size box. note() merges the widget
 * values into the stored copy, so id, creator and file name pass through unchanged. Read-only mode
 * disables every input and the OK button but still shows the text.
 */
#include "core/notes/ui/NoteCard.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

NoteCard::NoteCard(const notes::Note &note, bool readOnly, QWidget *parent) : QDialog(parent), m_note(note)
{
    setObjectName(QStringLiteral("TfrmPoznamka"));
    setWindowTitle(QStringLiteral("Karta poznámky"));

    m_title = new QLineEdit(note.nazev, this);
    m_title->setMaxLength(notes::kTitleLength);
    auto *titleLabel = new QLabel(QStringLiteral("&Nadpis poznámky:"), this);
    titleLabel->setBuddy(m_title);

    m_text = new QTextEdit(this);
    m_text->setAcceptRichText(true);
    // Notes saved through this card are HTML, but note files may hold plain text; mightBeRichText
    // picks the matching loader so plain text is not parsed as markup.
    if (Qt::mightBeRichText(note.detail))
        m_text->setHtml(note.detail);
    else
        m_text->setPlainText(note.detail);
    m_text->setReadOnly(readOnly);
    m_text->setTabChangesFocus(true);

    // The buttons take no focus, so clicking one keeps the editor's selection; they are checkable
    // so their state can mirror the format under the cursor.
    auto formatButton = [this](const QString &text, const QString &tip, const QKeySequence &key) {
        auto *b = new QToolButton(this);
        b->setText(text);
        b->setToolTip(tip + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + QLatin1Char(')'));
        b->setShortcut(key);
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    auto *bold = formatButton(QStringLiteral("T"), QStringLiteral("Tučné písmo"), QKeySequence::Bold);
    QFont f = bold->font();
    f.setBold(true);
    bold->setFont(f);
    auto *italic = formatButton(QStringLiteral("K"), QStringLiteral("Kurzíva"), QKeySequence::Italic);
    f = italic->font();
    f.setItalic(true);
    italic->setFont(f);
    auto *underline = formatButton(QStringLiteral("P"), QStringLiteral("Podtržené písmo"), QKeySequence::Underline);
    f = underline->font();
    f.setUnderline(true);
    underline->setFont(f);
    m_font = new QFontComboBox(this);
    m_font->setToolTip(QStringLiteral("Písmo"));
    m_size = new QSpinBox(this);
    m_size->setRange(6, 72);
    m_size->setToolTip(QStringLiteral("Velikost písma"));
    m_size->setSuffix(QStringLiteral(" b"));
    for (QWidget *w : {static_cast<QWidget *>(bold), static_cast<QWidget *>(italic), static_cast<QWidget *>(underline),
                       static_cast<QWidget *>(m_font), static_cast<QWidget *>(m_size)})
        w->setEnabled(!readOnly);

    // clicked passes the new checked state, and mergeCurrentCharFormat applies it to the selection
    // or, with no selection, to the text typed next.
    connect(bold, &QToolButton::clicked, this, [this](bool on) {
        QTextCharFormat fmt;
        fmt.setFontWeight(on ? QFont::Bold : QFont::Normal);
        m_text->mergeCurrentCharFormat(fmt);
    });
    connect(italic, &QToolButton::clicked, this, [this](bool on) {
        QTextCharFormat fmt;
        fmt.setFontItalic(on);
        m_text->mergeCurrentCharFormat(fmt);
    });
    connect(underline, &QToolButton::clicked, this, [this](bool on) {
        QTextCharFormat fmt;
        fmt.setFontUnderline(on);
        m_text->mergeCurrentCharFormat(fmt);
    });
    connect(m_font, &QFontComboBox::currentFontChanged, this, [this](const QFont &font) {
        QTextCharFormat fmt;
        fmt.setFontFamilies({font.family()});
        m_text->mergeCurrentCharFormat(fmt);
    });
    connect(m_size, &QSpinBox::valueChanged, this, [this](int size) {
        QTextCharFormat fmt;
        fmt.setFontPointSize(size);
        m_text->mergeCurrentCharFormat(fmt);
    });
    // Runs when the cursor moves into text with a different format; weight 700 (Bold) or above
    // counts as bold. syncFormat blocks the font and size signals, so refreshing them does not
    // merge a format back into the text.
    connect(m_text, &QTextEdit::currentCharFormatChanged, this, [=](const QTextCharFormat &fmt) {
        bold->setChecked(fmt.fontWeight() >= QFont::Bold);
        italic->setChecked(fmt.fontItalic());
        underline->setChecked(fmt.fontUnderline());
        syncFormat();
    });

    auto *tools = new QHBoxLayout;
    tools->addWidget(bold);
    tools->addWidget(italic);
    tools->addWidget(underline);
    tools->addSpacing(8);
    tools->addWidget(m_font, 1);
    tools->addWidget(m_size);

    m_shared = new QCheckBox(QStringLiteral("&zobrazit i ostatním uživatelům"), this);
    m_shared->setChecked(note.zobrazOst);
    m_allCompanies = new QCheckBox(QStringLiteral("&viditelná ve všech firmách"), this);
    m_allCompanies->setChecked(note.viditelna);
    m_resolved = new QCheckBox(QStringLiteral("vy&řízeno"), this);
    m_resolved->setChecked(note.vyrizeno);
    for (QCheckBox *c : {m_shared, m_allCompanies, m_resolved})
        c->setEnabled(!readOnly);
    m_title->setReadOnly(readOnly);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Storno"));
    // In read-only mode only Cancel (Storno) is active, so exec cannot return Accepted from the
    // buttons.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!readOnly);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(titleLabel);
    titleRow->addWidget(m_title, 1);
    auto *switches = new QHBoxLayout;
    switches->addWidget(m_shared);
    switches->addWidget(m_allCompanies);
    switches->addWidget(m_resolved);
    switches->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(titleRow);
    layout->addLayout(tools);
    layout->addWidget(m_text, 1);
    layout->addLayout(switches);
    layout->addWidget(buttons);
    // Matches the font and size boxes to the initial cursor format before the dialog is first
    // shown.
    syncFormat();
    resize(640, 460);
    // With the title selected, typing replaces it at once, such as the "<bez názvu>" of a new
    // note.
    m_title->setFocus();
    m_title->selectAll();
}

void NoteCard::syncFormat()
{
    const QSignalBlocker b1(m_font);
    const QSignalBlocker b2(m_size);
    const QTextCharFormat fmt = m_text->currentCharFormat();
    const QFont font = fmt.font();
    m_font->setCurrentFont(font);
    // pointSizeF is -1 when the format has no point size, so the editor's default font size is
    // used instead. The spin box then clamps the result to 6–72; for example 10.5 rounds to 11.
    m_size->setValue(qRound(font.pointSizeF() > 0 ? font.pointSizeF() : m_text->font().pointSizeF()));
}

notes::Note NoteCard::note() const
{
    notes::Note n = m_note;
    n.nazev = m_title->text();
    // Detail is always saved as HTML, even for a note that was loaded as plain text.
    n.detail = m_text->toHtml();
    n.zobrazOst = m_shared->isChecked();
    n.viditelna = m_allCompanies->isChecked();
    n.vyrizeno = m_resolved->isChecked();
    return n;
}
