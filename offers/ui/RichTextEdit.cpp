/*
 * Puts a QTextEdit under a tool bar of five text-only actions. Bold, italic and underline set the
 * current character format, and "Písmo" and "Barva písma" open the Qt font and colour dialogs.
 * updateTools enables the actions only while the editor has focus and is writable, and matches
 * their check marks to the format at the cursor. It runs on format changes, on every application
 * focus change and on read-only changes. changed forwards textChanged, except while setHtml loads
 * a text. RichTextDialog wraps one editor with OK and Storno and hands back its HTML.
 */
#include "offers/ui/RichTextEdit.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QPushButton>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

RichTextEdit::RichTextEdit(QWidget *parent) : QWidget(parent), m_edit(new QTextEdit(this))
{
    m_edit->setAcceptRichText(true);
    m_edit->setTabChangesFocus(true);
    auto *tools = new QToolBar(this);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto tool = [&](const QString &text, const QKeySequence &key, bool checkable) {
        auto *a = tools->addAction(text);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        a->setCheckable(checkable);
        addAction(a);
        return a;
    };
    m_bold = tool(QStringLiteral("Tučné"), QKeySequence(Qt::CTRL | Qt::Key_B), true);
    m_italic = tool(QStringLiteral("Kurzíva"), QKeySequence(Qt::CTRL | Qt::Key_I), true);
    m_underline = tool(QStringLiteral("Podtržení"), QKeySequence(Qt::CTRL | Qt::Key_U), true);
    m_font = tool(QStringLiteral("Písmo"), {}, false);
    m_colour = tool(QStringLiteral("Barva písma"), {}, false);
    // The tools must not take the focus from the text they format.
    for (QWidget *w : tools->findChildren<QWidget *>())
        w->setFocusPolicy(Qt::NoFocus);
    // Setting the action's font makes the "Tučné" button itself appear bold.
    QFont bold = m_bold->font();
    bold.setBold(true);
    m_bold->setFont(bold);

    // triggered passes the new checked state, which is turned into a font weight.
    connect(m_bold, &QAction::triggered, this, [this](bool on) { m_edit->setFontWeight(on ? QFont::Bold : QFont::Normal); });
    connect(m_italic, &QAction::triggered, m_edit, &QTextEdit::setFontItalic);
    connect(m_underline, &QAction::triggered, m_edit, &QTextEdit::setFontUnderline);
    connect(m_font, &QAction::triggered, this, &RichTextEdit::chooseFont);
    connect(m_colour, &QAction::triggered, this, &RichTextEdit::chooseColour);
    connect(m_edit, &QTextEdit::currentCharFormatChanged, this, &RichTextEdit::updateTools);
    connect(m_edit, &QTextEdit::textChanged, this, &RichTextEdit::changed);
    // Application-wide focus changes disable the tools when the editor loses focus and enable them
    // when it regains it.
    connect(qApp, &QApplication::focusChanged, this, &RichTextEdit::updateTools);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tools);
    layout->addWidget(m_edit, 1);
    // The editor has no focus yet, so the tools start disabled.
    updateTools();
}

QString RichTextEdit::html() const { return m_edit->toHtml(); }

void RichTextEdit::setHtml(const QString &html)
{
    // The blocker lives until the end of the function, so loading a text does not emit changed.
    const QSignalBlocker quiet(m_edit);
    m_edit->setHtml(html);
}

// Text containing only formatting counts as empty. Whitespace counts as text.
bool RichTextEdit::isEmptyText() const { return m_edit->toPlainText().isEmpty(); }

void RichTextEdit::setReadOnly(bool readOnly)
{
    m_edit->setReadOnly(readOnly);
    updateTools();
}

void RichTextEdit::updateTools()
{
    const bool on = m_edit->hasFocus() && !m_edit->isReadOnly();
    for (QAction *a : {m_bold, m_italic, m_underline, m_font, m_colour})
        a->setEnabled(on);
    // The check marks are refreshed even while the tools are disabled. Any weight from Bold
    // upwards counts as bold.
    m_bold->setChecked(m_edit->fontWeight() >= QFont::Bold);
    m_italic->setChecked(m_edit->fontItalic());
    m_underline->setChecked(m_edit->fontUnderline());
}

void RichTextEdit::chooseFont()
{
    bool ok = false;
    // ok stays false on cancel, and the font is left as it was. Focus goes back to the editor in
    // either case, so the focus change re-enables the tools.
    const QFont font = QFontDialog::getFont(&ok, m_edit->currentFont(), this, QStringLiteral("Písmo"));
    if (ok)
        m_edit->setCurrentFont(font);
    m_edit->setFocus();
}

void RichTextEdit::chooseColour()
{
    // A cancelled colour dialog returns an invalid colour, which is ignored.
    const QColor colour = QColorDialog::getColor(m_edit->textColor(), this, QStringLiteral("Barva písma"));
    if (colour.isValid())
        m_edit->setTextColor(colour);
    m_edit->setFocus();
}

RichTextDialog::RichTextDialog(const QString &html, QWidget *parent) : QDialog(parent), m_text(new RichTextEdit(this))
{
    setWindowTitle(QStringLiteral("Editor"));
    m_text->setHtml(html);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text, 1);
    layout->addWidget(buttons);
    resize(640, 420);
    // Typing can start at once, and the focus makes the tools usable.
    m_text->editor()->setFocus();
}

QString RichTextDialog::html() const { return m_text->html(); }
