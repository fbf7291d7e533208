#pragma once

#include "output/ReportCatalogue.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct Session;

namespace output {

// "Vlastnosti tiskové sestavy": name, description, kind and form file of a report. Edit mode
// shows a report (a built-in one without OK); add mode takes a form file already in PRINT/; copy
// mode proposes a bracketed copy name and copies the form file on OK.
class ReportPropertiesDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Edit, Add, Copy };
    ReportPropertiesDialog(Session &s, int module, Mode mode, const ReportRow &row, QWidget *parent = nullptr);

    // The report as entered; valid after the dialog was accepted.
    ReportRow row() const { return m_result; }
    void accept() override;

private:
    void chooseFile();

    Session &m_s;
    int m_module;
    Mode m_mode;
    ReportRow m_source;
    ReportRow m_result;
    QLineEdit *m_name;
    QLineEdit *m_description;
    QComboBox *m_kind;
    QLineEdit *m_file;
    QPushButton *m_browse;
    QPushButton *m_ok;
};

} // namespace output
