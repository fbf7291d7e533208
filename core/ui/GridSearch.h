#pragma once
#include <QObject>
#include <functional>

class QAbstractItemView;
class QLineEdit;

// Type-to-search in a grid: a printable character typed in the grid opens a small box holding
// it; every change of the text calls find(text), which moves the grid. Enter, Tab, Escape or
// leaving the box closes it and gives the focus back to the grid.
class GridSearch : public QObject
{
public:
    GridSearch(QAbstractItemView *view, std::function<void(const QString &)> find, const QString &hint = {});
    QLineEdit *box() const { return m_box; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void open(const QString &text);
    void close();

    QAbstractItemView *m_view;
    QLineEdit *m_box;
    std::function<void(const QString &)> m_find;
};
