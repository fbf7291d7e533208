#pragma once

#include "output/OfferMail.h"
#include "output/ReportRun.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QWidget;
struct Session;

namespace output {

// "Tisk": the reports of one report module (built-in and the user's), the printer, page range
// and copies, and print, preview, PDF and the maintenance of the report list. The user reports
// and the defaults are written when the form closes; the data files of its runs are deleted then.
class PrintDialog : public QDialog
{
    Q_OBJECT
public:
    PrintDialog(Session &s, const PrintSource &source, std::optional<int> onlyKind = std::nullopt, QWidget *parent = nullptr);
    ~PrintDialog() override;

    // True when an offer was marked as sent after a print (the offer list reloads then).
    bool offerMarkedSent() const { return m_markedSent; }

    void done(int result) override;

    // For tests and callers: the list and the chosen report.
    QTreeWidget *reportList() const { return m_list; }
    int currentReport() const;
    const QList<ReportRow> &reports() const { return m_reports; }

    void print();
    void preview();
    // Export mode: "Export" to the file of the export field, and its "..." save dialog.
    void exportWorkbookFile();
    void chooseExportFile();
    QLineEdit *exportFileEdit() const { return m_exportFile; }
    // How files are opened with their program (the desktop's association unless set).
    void setFileOpener(std::function<bool(const QString &)> opener) { m_openFile = std::move(opener); }
    void exportPdf(const QString &file = {});
    void editReport();
    void deleteReport();
    void copyReport();
    void addReport();
    void reportProperties();
    void setDefaultPrinter();
    void setDefaultReport();

    // The e-mail line: shown for a single-offer report of the offer list; it sends the offer.
    QLabel *mailLine() const { return m_mailLine; }
    void sendByMail();
    // For tests: the mail program and the send dialog ("Odeslat e-mail") stand-ins.
    void setMailHandOff(MailHandOff *handOff) { m_mailHandOff = handOff; }
    void setMailDetailsAsker(std::function<std::optional<MailDetails>(const QString &)> ask) { m_askMail = std::move(ask); }

private:
    void fillList(int select);
    void updateButtons();
    RunSettings settings() const;
    // Prepares and starts a run; true when the runner was started.
    bool run(Operation op, const RunSettings &settings);
    void afterRun(bool started);
    void setBusy(bool busy);

    Session &m_s;
    PrintSource m_source;
    ModuleKeys m_keys;
    QList<ReportRow> m_reports;
    bool m_changed = false;
    std::optional<QString> m_newDefaultReport;
    std::optional<int> m_newDefaultPrinter;
    QStringList m_written;
    bool m_markedSent = false;
    QLabel *m_mailLine;
    MailHandOff *m_mailHandOff = nullptr;
    std::function<std::optional<MailDetails>(const QString &)> m_askMail;

    QTreeWidget *m_list;
    QComboBox *m_printer;
    QSpinBox *m_from;
    QSpinBox *m_to;
    QSpinBox *m_copies;
    QCheckBox *m_maintain;
    QGroupBox *m_extra;
    QWidget *m_maintenance;
    QWidget *m_printerBox;
    QWidget *m_rangeBox;
    QWidget *m_buttonBar;
    QPushButton *m_print;
    QPushButton *m_pdf;
    QPushButton *m_export;
    QWidget *m_exportRow;
    QLineEdit *m_exportFile;
    QAction *m_defaultPrinterAction;
    bool m_exportMode = false;
    std::function<bool(const QString &)> m_openFile;
};

} // namespace output
