/*
 * Paints a one-line strip under a QTableView with a cell for each visible footer column, at the
 * same x position and width as that column's header section, showing the text stored for its
 * field. Texts are kept by upper-case field name, so setText() and text() accept any case. The
 * constructor connects header resizes, moves and geometry changes, horizontal scrolling and the
 * model's header changes to update(), so the strip follows the grid.
 */
#include "core/layouts/ui/GridFooter.h"
#include "core/layouts/ui/GridColumnsModel.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

GridFooter::GridFooter(QTableView *view, GridColumnsModel *model, QWidget *parent)
    : QWidget(parent), m_view(view), m_model(model)
{
    const auto repaint = [this] { update(); };
    QHeaderView *header = view->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    connect(model, &QAbstractItemModel::headerDataChanged, this, repaint);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void GridFooter::setText(const QString &field, const QString &text)
{
    m_texts.insert(field.toUpper(), text);
    update();
}

QString GridFooter::text(const QString &field) const { return m_texts.value(field.toUpper()); }

QSize GridFooter::sizeHint() const { return {0, fontMetrics().height() + 6}; }

QRect GridFooter::cellRect(int column) const
{
    const GridColumn *c = m_model->columnInfo(column);
    if (!m_view || !c || !c->footer || m_view->horizontalHeader()->isSectionHidden(column))
        return {};
    const QHeaderView *header = m_view->horizontalHeader();
    // The viewport origin is mapped through global coordinates because the footer and the view are
    // different widgets. sectionViewportPosition already includes the horizontal scroll offset.
    const int left = mapFromGlobal(m_view->viewport()->mapToGlobal(QPoint())).x();
    return QRect(left + header->sectionViewportPosition(column), 0, header->sectionSize(column), height());
}

QRect GridFooter::cellRect(const QString &field) const { return cellRect(m_model->columnOf(field)); }

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_view) {
        const QPoint left = mapFromGlobal(m_view->viewport()->mapToGlobal(QPoint()));
        // Clipping to the viewport's span keeps cells that are scrolled partly out of view from
        // painting beside the grid.
        p.setClipRect(QRect(left.x(), 0, m_view->viewport()->width(), height()));
    }
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const QRect r = cellRect(column);
        if (r.isEmpty())
            continue;
        const GridColumn *c = m_model->columnInfo(column);
        p.fillRect(r, c->background ? QColor(QRgb(c->background)) : palette().base().color());
        p.setPen(palette().mid().color());
        p.drawRect(r.adjusted(0, 0, -1, -1));
        // A blanked column keeps its coloured, bordered cell but gets no text.
        if (m_model->blanked(column))
            continue;
        p.setPen(palette().text().color());
        p.drawText(r.adjusted(2, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter, m_texts.value(c->field.toUpper()));
    }
}
