/*
 * Lays a second, frameless table view over the left edge of the grid and shows in it only the
 * first few visible columns. The overlay shares the grid's model, selection model and delegate.
 * rebuild picks those columns and copies their order, widths and resize modes, and place sizes the
 * overlay to cover exactly their width. Scroll positions and column widths are mirrored both ways.
 * Changes to the model's columns or to the header's order reach rebuild through queued
 * connections, so the grid has settled first.
 */
#include "core/ui/FrozenColumns.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

FrozenColumns::FrozenColumns(QTableView *view, std::function<int()> count)
    : QObject(view), m_view(view), m_frozen(new QTableView(view)), m_countOf(std::move(count))
{
    m_frozen->setObjectName(view->objectName() + QStringLiteral("Frozen"));
    // Sharing the selection model means a row selected in either view is selected in both.
    m_frozen->setModel(view->model());
    m_frozen->setSelectionModel(view->selectionModel());
    m_frozen->setItemDelegate(view->itemDelegate());
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->setFrameShape(QFrame::NoFrame);
    m_frozen->setSelectionBehavior(view->selectionBehavior());
    m_frozen->setSelectionMode(view->selectionMode());
    m_frozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_frozen->setWordWrap(view->wordWrap());
    m_frozen->setVerticalScrollMode(view->verticalScrollMode());
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->verticalHeader()->hide();
    m_frozen->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozen->verticalHeader()->setDefaultSectionSize(view->verticalHeader()->defaultSectionSize());
    m_frozen->horizontalHeader()->setMinimumSectionSize(view->horizontalHeader()->minimumSectionSize());
    m_frozen->horizontalHeader()->setSectionsClickable(view->horizontalHeader()->sectionsClickable());
    m_frozen->horizontalHeader()->setSortIndicatorShown(view->horizontalHeader()->isSortIndicatorShown());
    m_frozen->horizontalHeader()->setFixedHeight(view->horizontalHeader()->sizeHint().height());
    // Puts the grid's viewport below the overlay in stacking order, so the overlay is drawn on top
    // while the grid's rows scroll under it.
    view->viewport()->stackUnder(m_frozen);

    // One vertical position for both.
    connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, view->verticalScrollBar(),
            &QAbstractSlider::setValue);
    // This does not loop forever: a slider emits valueChanged only when its value really changes,
    // so the echo back stops after one step.
    connect(view->verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(),
            &QAbstractSlider::setValue);
    // A click on a frozen cell works on the grid.
    connect(m_frozen, &QAbstractItemView::pressed, view, [view] { view->setFocus(Qt::MouseFocusReason); });

    QHeaderView *header = view->horizontalHeader();
    QHeaderView *frozenHeader = m_frozen->horizontalHeader();
    // m_syncing stops the ping-pong: resizing the frozen section emits its own sectionResized,
    // which would otherwise resize the grid again. rebuild also sets it while copying widths.
    connect(header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (m_syncing)
            return;
        m_syncing = true;
        m_frozen->horizontalHeader()->resizeSection(logical, size);
        m_syncing = false;
        place();
    });
    connect(frozenHeader, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (m_syncing)
            return;
        m_syncing = true;
        m_view->horizontalHeader()->resizeSection(logical, size);
        m_syncing = false;
        place();
    });
    connect(header, &QHeaderView::sectionMoved, this, &FrozenColumns::rebuild, Qt::QueuedConnection);
    connect(header, &QHeaderView::geometriesChanged, this, &FrozenColumns::place);
    connect(header, &QHeaderView::sortIndicatorChanged, frozenHeader, &QHeaderView::setSortIndicator);
    // A click on the overlay's header is passed on as a click on the grid's header, so whatever
    // sorts the grid runs. The indicator is then copied back, since that handling may have changed
    // it.
    connect(frozenHeader, &QHeaderView::sectionClicked, this, [this](int logical) {
        QHeaderView *h = m_view->horizontalHeader();
        emit h->sectionClicked(logical);
        m_frozen->horizontalHeader()->setSortIndicator(h->sortIndicatorSection(), h->sortIndicatorOrder());
    });
    // After the grid's own handlers have laid its columns out again.
    connect(view->model(), &QAbstractItemModel::modelReset, this, &FrozenColumns::rebuild, Qt::QueuedConnection);
    connect(view->model(), &QAbstractItemModel::layoutChanged, this, &FrozenColumns::rebuild, Qt::QueuedConnection);
    connect(view->model(), &QAbstractItemModel::columnsInserted, this, &FrozenColumns::rebuild, Qt::QueuedConnection);
    connect(view->model(), &QAbstractItemModel::columnsRemoved, this, &FrozenColumns::rebuild, Qt::QueuedConnection);
    view->installEventFilter(this);
    rebuild();
}

void FrozenColumns::rebuild()
{
    const QHeaderView *header = m_view->horizontalHeader();
    QHeaderView *frozenHeader = m_frozen->horizontalHeader();
    // The callback may ask for more columns than exist or for a negative number. For example, 5
    // asked of a 3-column grid freezes 3, and a negative answer freezes none.
    m_count = qBound(0, m_countOf(), header->count());
    m_syncing = true;
    QList<int> shown;
    // Collects the logical indexes of the first m_count columns in display order, skipping hidden
    // ones, so a hidden column never takes a frozen place.
    for (int visual = 0; visual < header->count() && shown.size() < m_count; ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            shown << logical;
    }
    for (int logical = 0; logical < frozenHeader->count(); ++logical)
        frozenHeader->setSectionHidden(logical, !shown.contains(logical));
    for (int i = 0; i < shown.size(); ++i) {
        // Moves each kept column to its position among the frozen ones, so a column at logical 4
        // that is shown first goes to visual 0.
        frozenHeader->moveSection(frozenHeader->visualIndex(shown[i]), i);
        frozenHeader->setSectionResizeMode(shown[i], header->sectionResizeMode(shown[i]));
        frozenHeader->resizeSection(shown[i], header->sectionSize(shown[i]));
    }
    frozenHeader->setSortIndicator(header->sortIndicatorSection(), header->sortIndicatorOrder());
    m_syncing = false;
    m_frozen->setVisible(m_count > 0);
    place();
}

void FrozenColumns::place()
{
    const QHeaderView *header = m_view->horizontalHeader();
    int width = 0;
    for (int visual = 0, shown = 0; visual < header->count() && shown < m_count; ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        width += header->sectionSize(logical);
        ++shown;
    }
    // The overlay starts right of the grid's frame and row header, and its height spans both
    // header and rows. Its width is capped at the viewport: frozen columns of 30 and 200 pixels in
    // a 150-pixel viewport give 150.
    const int left = m_view->frameWidth() + (m_view->verticalHeader()->isVisible() ? m_view->verticalHeader()->width() : 0);
    m_frozen->horizontalHeader()->setFixedHeight(header->height());
    m_frozen->setGeometry(left, m_view->frameWidth(), qMin(width, m_view->viewport()->width()),
                          m_view->viewport()->height() + header->height());
    m_frozen->verticalScrollBar()->setValue(m_view->verticalScrollBar()->value());
}

bool FrozenColumns::eventFilter(QObject *watched, QEvent *event)
{
    // Deferred to the next turn of the event loop, so the viewport already has its new size when
    // place reads it.
    if (watched == m_view && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        QTimer::singleShot(0, this, &FrozenColumns::place);
    return QObject::eventFilter(watched, event);
}
