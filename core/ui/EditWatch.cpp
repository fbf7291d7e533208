/*
 * Connects each data-holding widget found under the root at construction to one lambda that sets
 * m_edited, and the flag never goes back to false. Widgets added to the root later are not found,
 * so the watch must be made after the card is built and loaded.
 */
#include "core/ui/EditWatch.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

EditWatch::EditWatch(QWidget *root) : QObject(root)
{
    const auto edited = [this] { m_edited = true; };
    for (QLineEdit *e : root->findChildren<QLineEdit *>()) {
        // A list's type-to-search box holds no data of the card.
        if (qobject_cast<QAbstractItemView *>(e->parentWidget()))
            continue;
        connect(e, &QLineEdit::textChanged, this, edited);
    }
    for (QPlainTextEdit *e : root->findChildren<QPlainTextEdit *>())
        connect(e, &QPlainTextEdit::textChanged, this, edited);
    for (QTextEdit *e : root->findChildren<QTextEdit *>())
        connect(e, &QTextEdit::textChanged, this, edited);
    // Only checkable buttons count. Check boxes report through toggled. In an exclusive radio
    // group toggled also fires for the button turned off, so clicked is used, which fires only for
    // the button chosen.
    for (QAbstractButton *b : root->findChildren<QAbstractButton *>())
        if (b->isCheckable() && !b->autoExclusive())
            connect(b, &QAbstractButton::toggled, this, edited);
        else if (b->isCheckable())
            connect(b, &QAbstractButton::clicked, this, edited);  // a radio button: the one clicked
    for (QComboBox *c : root->findChildren<QComboBox *>())
        connect(c, &QComboBox::currentIndexChanged, this, edited);
    for (QAbstractItemView *v : root->findChildren<QAbstractItemView *>()) {
        QAbstractItemModel *m = v->model();
        // A combo box's own list is watched through the combo box.
        if (!m || qobject_cast<QComboBox *>(v->parentWidget()) || v->inherits("QComboBoxListView"))
            continue;
        // Lists are watched through their models, so changed cells and rows added or removed all
        // count as edits.
        connect(m, &QAbstractItemModel::dataChanged, this, edited);
        connect(m, &QAbstractItemModel::rowsInserted, this, edited);
        connect(m, &QAbstractItemModel::rowsRemoved, this, edited);
        connect(m, &QAbstractItemModel::modelReset, this, edited);
    }
}

void EditWatch::ignore(const QList<QWidget *> &widgets)
{
    for (QWidget *w : widgets)
        disconnect(w, nullptr, this, nullptr);
}
