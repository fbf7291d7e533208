/*
 * Implements the editor for one field's identifier codes. The constructor splits the field text
 * into m_codes with splitIdentifiers and keeps the original text in m_text. add picks an
 * identifier from the identifier list through chooseIdentifier and hands its code to
 * addIdentifierCode, which may refuse it. remove drops the current code. accept joins the codes
 * through identifierText and only on success replaces m_text and closes. editIdentifiers returns
 * that text, or nullopt on cancel.
 */
#include "pricelist/ui/IdentifierEditor.h"

#include "core/Session.h"
#include "pricelist/Identifiers.h"
#include "pricelist/ui/IdentifierList.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace pricelist;

IdentifierEditor::IdentifierEditor(Session &s, const QString &text, QWidget *parent)
    : QDialog(parent), m_s(s), m_codes(splitIdentifiers(text)), m_text(text)
{
    setWindowTitle(QStringLiteral("Editor položek"));
    m_list = new QTableWidget(0, 1, this);
    m_list->setHorizontalHeaderLabels({QStringLiteral("Zkratka")});
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->verticalHeader()->hide();
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);

    auto *help = new QLabel(kIdentifierHelpText, this);
    help->setWordWrap(true);

    auto *addButton = new QPushButton(QStringLiteral("&Přidat"), this);
    addButton->setToolTip(QStringLiteral("Přidat nový ze seznamu identifikátorů"));
    addButton->setAutoDefault(false);
    m_remove = new QPushButton(QStringLiteral("&Vyjmout"), this);
    m_remove->setToolTip(QStringLiteral("Vyjmout položku z tohoto seznamu"));
    m_remove->setAutoDefault(false);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Storno"), this);
    cancel->setAutoDefault(false);
    connect(addButton, &QPushButton::clicked, this, &IdentifierEditor::add);
    connect(m_remove, &QPushButton::clicked, this, &IdentifierEditor::remove);
    connect(ok, &QPushButton::clicked, this, &IdentifierEditor::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // F3 and Delete work anywhere in the dialog, as the same actions as Přidat and Vyjmout.
    connect(new QShortcut(QKeySequence(Qt::Key_F3), this), &QShortcut::activated, this, &IdentifierEditor::add);
    connect(new QShortcut(QKeySequence(Qt::Key_Delete), this), &QShortcut::activated, this, &IdentifierEditor::remove);

    auto *side = new QVBoxLayout;
    side->addWidget(addButton);
    side->addWidget(m_remove);
    side->addStretch();
    side->addWidget(ok);
    side->addWidget(cancel);
    auto *body = new QHBoxLayout;
    body->addWidget(m_list, 1);
    body->addLayout(side);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(help);
    resize(420, 340);
    // Runs after m_remove exists, because showCodes enables or disables it.
    showCodes(0);
}

void IdentifierEditor::showCodes(int current)
{
    m_list->setRowCount(int(m_codes.size()));
    for (int i = 0; i < m_codes.size(); ++i)
        m_list->setItem(i, 0, new QTableWidgetItem(m_codes[i]));
    if (!m_codes.isEmpty())
        m_list->setCurrentCell(qBound(0, current, int(m_codes.size()) - 1), 0);
    m_remove->setEnabled(!m_codes.isEmpty());
}

void IdentifierEditor::add()
{
    const std::optional<Identifier> chosen = chooseIdentifier(m_s, this);
    // The last row is made current only when addIdentifierCode returns true; otherwise the list is
    // not redrawn.
    if (chosen && addIdentifierCode(m_s.prompter, m_codes, chosen->Zkratka))
        showCodes(int(m_codes.size()) - 1);
}

void IdentifierEditor::remove()
{
    const int row = m_list->currentRow();
    // Nothing happens without a current row, for example on an empty list.
    if (row < 0 || row >= m_codes.size())
        return;
    m_codes.removeAt(row);
    showCodes(row);
}

void IdentifierEditor::accept()
{
    const std::optional<QString> text = identifierText(m_s.prompter, m_codes);
    // When identifierText gives nullopt, the editor stays open with the codes as they are, and
    // m_text is unchanged.
    if (!text)
        return;
    m_text = *text;
    QDialog::accept();
}

std::optional<QString> editIdentifiers(Session &s, const QString &text, QWidget *parent)
{
    IdentifierEditor editor(s, text, parent);
    if (editor.exec() != QDialog::Accepted)
        return std::nullopt;
    return editor.text();
}
