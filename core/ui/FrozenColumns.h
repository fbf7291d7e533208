#pragma once
#include <QObject>

#include <functional>

class QTableView;

// Keeps the leftmost columns of a table view in place while the others scroll sideways (marker
// columns and the description of a wide grid). A second view over the left edge shows those
// columns of the same model with the same selection, rows and widths; the grid scrolls under it.
// `count` says how many leftmost columns (in display order) stay; it is asked again whenever
// the columns change.
class FrozenColumns : public QObject
{
    Q_OBJECT
public:
    FrozenColumns(QTableView *view, std::function<int()> count);
    QTableView *frozenView() const { return m_frozen; }
    // The columns frozen now.
    int frozenCount() const { return m_count; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void place();

    QTableView *m_view;
    QTableView *m_frozen;
    std::function<int()> m_countOf;
    int m_count = 0;
    bool m_syncing = false;
};
