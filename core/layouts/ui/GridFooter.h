#pragma once
#include <QHash>
#include <QPointer>
#include <QWidget>

class GridColumnsModel;
class QTableView;

// A line under a grid showing a text (a sum) under each footer column of the catalogue,
// right-aligned on the column's colour; it follows the grid's column moves, widths and scrolling.
class GridFooter : public QWidget
{
public:
    GridFooter(QTableView *view, GridColumnsModel *model, QWidget *parent = nullptr);

    void setText(const QString &field, const QString &text);
    QString text(const QString &field) const;
    // Where the field's footer cell is drawn, in this widget's coordinates; empty when not shown.
    QRect cellRect(const QString &field) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect cellRect(int column) const;

    QPointer<QTableView> m_view;
    GridColumnsModel *m_model;
    QHash<QString, QString> m_texts;  // by upper-case field name
};
