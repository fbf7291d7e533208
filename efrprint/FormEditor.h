#pragma once

#include "efrprint/DataSetReader.h"

#include <QMainWindow>

class QPlainTextEdit;
class QTextBrowser;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace efrprint {

// "Editor formuláře": the form's source, the fields of the report data (double-click inserts a
// tag) and a live preview filled with the data; saves the form in place.
class FormEditor : public QMainWindow
{
    Q_OBJECT
public:
    FormEditor(const QString &formPath, const DataSetData &data, QWidget *parent = nullptr);
    bool load(QString *error);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void fillFields();
    void insertField(QTreeWidgetItem *item);
    void refresh();
    bool save();
    void printPreview();

    QString m_path;
    DataSetData m_data;
    QPlainTextEdit *m_source;
    QTextBrowser *m_preview;
    QTreeWidget *m_fields;
    QTimer *m_timer;
};

} // namespace efrprint
