/*
 * A window for editing a report form against a loaded data set, with a field tree, the form source
 * and a live preview side by side. Each edit restarts a 400 ms single-shot timer, so refresh
 * parses and renders the whole form only once typing pauses. load, refresh and printPreview all go
 * through parseForm and then renderReport with the copy of the data held in m_data. The modified
 * flag of the source's document marks unsaved changes: load and save clear it, and closeEvent asks
 * before the window closes with changes.
 */
#include "efrprint/FormEditor.h"

#include "efrprint/ReportForm.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHeaderView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

namespace efrprint {

namespace {

// The preview loads what a printed report may show and nothing more (no files named in texts).
class PreviewBrowser : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;
    // Resources the browser would fetch itself, such as file names in the text, are answered by
    // embeddedResource, which gives only inline data pictures.
    QVariant loadResource(int type, const QUrl &name) override { return embeddedResource(type, name); }
};

} // namespace


namespace {

// The usage hint for a column type in the tree's third column; X stands for the column name and
// the hint lists the tag variants the renderer fills, e.g. a double column offers X, X_2 and X_0.
// Unknown types get the text hint.
QString typeText(const QString &type)
{
    if (type == QLatin1String("double") || type == QLatin1String("decimal"))
        return QStringLiteral("číslo: X, X_2, X_0");
    if (type == QLatin1String("int") || type == QLatin1String("short") || type == QLatin1String("unsignedShort"))
        return QStringLiteral("celé číslo");
    if (type == QLatin1String("boolean"))
        return QStringLiteral("ano/ne: {{#X}}…{{/X}}");
    if (type == QLatin1String("dateTime"))
        return QStringLiteral("datum");
    if (type == QLatin1String("base64Binary"))
        return QStringLiteral("obrázek: <img src=\"{{X}}\">");
    return QStringLiteral("text: X, {{{X_html}}}");
}

} // namespace

FormEditor::FormEditor(const QString &formPath, const DataSetData &data, QWidget *parent)
    : QMainWindow(parent), m_path(formPath), m_data(data)
{
    setWindowTitle(QStringLiteral("Editor formuláře - ") + QFileInfo(formPath).fileName());
    resize(1400, 900);

    m_fields = new QTreeWidget(this);
    m_fields->setHeaderLabels({QStringLiteral("Pole"), QStringLiteral("Popis"), QStringLiteral("Použití")});
    m_fields->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_fields->setToolTip(QStringLiteral("Poklepáním vložíte pole do formuláře."));
    m_source = new QPlainTextEdit(this);
    m_source->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_source->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_preview = new PreviewBrowser(this);

    auto *split = new QSplitter(this);
    split->addWidget(m_fields);
    split->addWidget(m_source);
    split->addWidget(m_preview);
    split->setSizes({320, 560, 520});
    setCentralWidget(split);

    QToolBar *bar = addToolBar(QStringLiteral("Formulář"));
    QAction *save = bar->addAction(QStringLiteral("Uložit"), this, [this] { this->save(); });
    save->setShortcut(QKeySequence::Save);
    bar->addAction(QStringLiteral("Náhled tisku"), this, &FormEditor::printPreview);
    bar->addAction(QStringLiteral("Zavřít"), this, &QWidget::close);

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(400);
    connect(m_timer, &QTimer::timeout, this, &FormEditor::refresh);
    // Every text change restarts the timer, so a burst of keystrokes gives one refresh 400 ms
    // after the last; qOverload selects the argument-less start.
    connect(m_source, &QPlainTextEdit::textChanged, m_timer, qOverload<>(&QTimer::start));
    connect(m_fields, &QTreeWidget::itemDoubleClicked, this, &FormEditor::insertField);
    fillFields();
}

// error must not be null: it is written without a check.
bool FormEditor::load(QString *error)
{
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return false;
    }
    m_source->setPlainText(QString::fromUtf8(f.readAll()));
    // The loaded text becomes the unmodified baseline for closeEvent; refresh runs at once so the
    // preview does not wait for the timer that the text change started.
    m_source->document()->setModified(false);
    refresh();
    return true;
}

void FormEditor::fillFields()
{
    for (const DataTableData &t : m_data.tables) {
        auto *table = new QTreeWidgetItem(m_fields, {t.name, QStringLiteral("%1 řádků").arg(t.rows.size()),
                                                     QStringLiteral("{{#%1}}…{{/%1}}").arg(t.name)});
        // For a table T the stored tag is {{#T}}, a blank line and {{/T}}, ready for the row
        // content; the hint column shows the shorter form.
        table->setData(0, Qt::UserRole, QStringLiteral("{{#%1}}\n\n{{/%1}}").arg(t.name));
        for (const DataColumn &c : t.columns) {
            auto *field = new QTreeWidgetItem(table, {c.name, c.caption, typeText(c.type)});
            field->setData(0, Qt::UserRole, QStringLiteral("{{%1}}").arg(c.name));
        }
    }
    // The group item stores no tag, so double-clicking it inserts nothing.
    auto *other = new QTreeWidgetItem(m_fields, {QStringLiteral("Ostatní")});
    for (const auto &[name, text] : {std::pair{QStringLiteral("page"), QStringLiteral("číslo stránky (záhlaví, zápatí)")},
                                     std::pair{QStringLiteral("pages"), QStringLiteral("počet stránek (záhlaví, zápatí)")},
                                     std::pair{QStringLiteral("dnes"), QStringLiteral("dnešní datum")}}) {
        auto *field = new QTreeWidgetItem(other, {name, text});
        field->setData(0, Qt::UserRole, QStringLiteral("{{%1}}").arg(name));
    }
}

void FormEditor::insertField(QTreeWidgetItem *item)
{
    const QString tag = item->data(0, Qt::UserRole).toString();
    // Items without a stored tag, such as group rows, are ignored.
    if (tag.isEmpty())
        return;
    m_source->insertPlainText(tag);
    m_source->setFocus();
}

void FormEditor::refresh()
{
    QString error;
    // A parse failure leaves report empty with the parser's message in error, so both failures
    // reach one status message.
    const std::optional<FormTemplate> form = parseForm(m_source->toPlainText(), &error);
    std::optional<RenderedReport> report;
    if (form)
        report = renderReport(*form, m_data, &error);
    if (!report) {
        statusBar()->showMessage(QStringLiteral("Chyba ve formuláři: ") + error);
        // On failure the previous preview stays, so the last good rendering remains visible while
        // the form is broken.
        return;
    }
    statusBar()->showMessage(QStringLiteral("Formulář je v pořádku."));
    // The scroll position survives the document swap, so the preview does not jump to the top on
    // each edit.
    const int scroll = m_preview->verticalScrollBar()->value();
    QString html = report->body;
    if (!report->header.isEmpty())
        html = RenderedReport::withPage(report->header, 1, 1) + QStringLiteral("<hr/>") + html;
    if (!report->footer.isEmpty())
        html += QStringLiteral("<hr/>") + RenderedReport::withPage(report->footer, 1, 1);
    // A fresh document, prepared before the preview lays it out (see RenderedReport::prepare).
    auto *doc = new ReportDocument(m_preview);
    report->prepare(*doc, html, nullptr);
    QTextDocument *old = m_preview->document();
    m_preview->setDocument(doc);
    // Only a document parented to the preview, as each one made here is, gets deleted, and
    // deleteLater defers that to the event loop.
    if (old && old->parent() == m_preview)
        old->deleteLater();
    m_preview->verticalScrollBar()->setValue(scroll);
}

bool FormEditor::save()
{
    QSaveFile f(m_path);
    // QSaveFile replaces the form only on commit, so a failed write leaves the previous file
    // intact.
    if (!f.open(QIODevice::WriteOnly) || f.write(m_source->toPlainText().toUtf8()) < 0 || !f.commit()) {
        QMessageBox::critical(this, windowTitle(),
                              QStringLiteral("Formulář se nepodařilo uložit do souboru ") + m_path + QStringLiteral(": ") + f.errorString());
        return false;
    }
    m_source->document()->setModified(false);
    statusBar()->showMessage(QStringLiteral("Formulář byl uložen."));
    return true;
}

void FormEditor::printPreview()
{
    QString error;
    // Rendered again from the current source rather than taken from the preview, so errors are
    // shown in a message box.
    const std::optional<FormTemplate> form = parseForm(m_source->toPlainText(), &error);
    std::optional<RenderedReport> report;
    if (form)
        report = renderReport(*form, m_data, &error);
    if (!report) {
        QMessageBox::warning(this, windowTitle(), QStringLiteral("Chyba ve formuláři: ") + error);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(report->page.pageLayout());
    QPrintPreviewDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Náhled tisku"));
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [&](QPrinter *p) { paintReport(*report, *p, 1, 9999, nullptr); });
    dialog.exec();
}

void FormEditor::closeEvent(QCloseEvent *event)
{
    if (m_source->document()->isModified()) {
        const auto answer = QMessageBox::question(this, windowTitle(), QStringLiteral("Formulář byl změněn. Chcete změny uložit?"),
                                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Cancel, or Yes with a failed save, keeps the window open; No closes it and drops the
        // changes.
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Yes && !save())) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

} // namespace efrprint
