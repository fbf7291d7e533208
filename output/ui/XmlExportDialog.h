#pragma once
#include "output/XmlExport.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QLineEdit;
class QPushButton;
struct Session;

namespace output {

// "Export do XML" (TfrmExpXML): the export file, and optionally an external program started on it
// afterwards; the choices are remembered per kind for the user.
class XmlExportDialog : public QDialog
{
    Q_OBJECT
public:
    // ids: the offers in export order, or the companies in list order.
    XmlExportDialog(Session &s, XmlKind kind, const QList<qint64> &ids, QWidget *parent = nullptr);

    XmlExportChoices choices() const;
    // OK: checks, writes, closes, starts the program, remembers the choices.
    void confirm();

    QLineEdit *fileEdit() const { return m_file; }
    QLineEdit *programEdit() const { return m_program; }
    QCheckBox *runBox() const { return m_run; }
    QCheckBox *parameterBox() const { return m_parameter; }

private:
    void chooseFile();
    void chooseProgram();
    void updateEnabled();

    Session &m_s;
    XmlKind m_kind;
    QList<qint64> m_ids;
    QLineEdit *m_file;
    QPushButton *m_fileButton;
    QCheckBox *m_run;
    QLineEdit *m_program;
    QPushButton *m_programButton;
    QCheckBox *m_parameter;
};

// "Ostatní" > "Export do XML" of the offer list: the marked offers from the last to the first,
// else the current one.
void exportOffersToXml(Session &s, qint64 current, const QList<qint64> &marked, QWidget *parent);
// "Ostatní" > "Export do XML" of the address list: the given companies (the marked ones, else all,
// in list order).
void exportAddressesToXml(Session &s, const QList<qint64> &companyIds, QWidget *parent);

} // namespace output
