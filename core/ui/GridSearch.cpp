/*
 * Keeps a hidden line edit over the bottom of the grid and opens it when a plain printable key is
 * pressed in the grid. Each user edit in the box is fed to the find callback. One eventFilter
 * watches both the grid and the box.
 */
#include "core/ui/GridSearch.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>

GridSearch::GridSearch(QAbstractItemView *view, std::function<void(const QString &)> find, const QString &hint)
    : QObject(view), m_view(view), m_box(new QLineEdit(view)), m_find(std::move(find))
{
    m_box->hide();
    m_box->setPlaceholderText(hint);
    m_box->setToolTip(hint);
    // The box is at least 220 pixels wide, or wider when the hint needs it.
    m_box->setFixedWidth(qMax(220, m_box->fontMetrics().horizontalAdvance(hint) + 16));
    // textEdited fires only for the user's edits, not for setText in open, which calls find itself
    // once.
    connect(m_box, &QLineEdit::textEdited, this, [this](const QString &text) { m_find(text); });
    m_view->installEventFilter(this);
    m_box->installEventFilter(this);
}

void GridSearch::open(const QString &text)
{
    // At the bottom of the rows, above a horizontal scroll bar.
    const QRect rows = m_view->viewport()->geometry();
    m_box->move(rows.left() + 2, rows.bottom() - m_box->sizeHint().height() - 1);
    m_box->setText(text);
    m_box->show();
    m_box->raise();
    m_box->setFocus();
    m_find(text);
}

void GridSearch::close()
{
    if (!m_box->isVisible())
        return;
    m_box->hide();
    m_view->setFocus();
}

bool GridSearch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Shift is left out of this test, so capitals open the box too. The key is consumed so the
        // grid's own key handling does not also act on it.
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (plain && text.size() == 1 && text[0].isPrint()) {
            open(text);
            return true;
        }
    } else if (watched == m_box) {
        if (event->type() == QEvent::KeyPress) {
            switch (static_cast<QKeyEvent *>(event)->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Tab:
            case Qt::Key_Escape:
                close();
                return true;
            default:
                break;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Focus has already gone elsewhere, so the box is only hidden and does not take focus
            // back to the grid.
            m_box->hide();
        }
    }
    return QObject::eventFilter(watched, event);
}
