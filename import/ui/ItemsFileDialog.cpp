/*
 * Shows a dialog that collects where an items file comes from (source, file name, header row, key
 * and quantity columns, price-list key field) and reads it with an ItemsFileParser when OK is
 * pressed. The constructor loads the given settings into the widgets. sourceChanged and
 * updateVisibility then keep the column choices and the visible rows in step with the chosen
 * source and the default-quantity box. accept validates the entries and then reads. The parser
 * keeps the records, and records() hands them out. Only a successful read closes the dialog. On
 * any failure the message goes to the Prompter and the entries stay as they were.
 */
#include "import/ui/ItemsFileDialog.h"

#include "core/Prompter.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace import;

ItemsFileDialog::ItemsFileDialog(Prompter &prompter, const ItemsFileSettings &settings, QWidget *parent)
    : QDialog(parent), m_prompter(prompter)
{
    setObjectName(QStringLiteral("ItemsFileDialog"));
    setWindowTitle(QStringLiteral("Hromadné přidání položek z ceníku"));
    // The default reader returns an empty string when the application has no clipboard object.
    // setClipboardReader can replace it, because accept only calls through m_clipboard.
    m_clipboard = [] { return QGuiApplication::clipboard() ? QGuiApplication::clipboard()->text() : QString(); };

    m_source = new QComboBox(this);
    for (int i = 0; i < kItemsSourceCount; ++i)
        m_source->addItem(itemsSourceName(ItemsSource(i)));
    m_file = new QLineEdit(this);
    m_file->setMinimumWidth(320);
    m_browse = new QPushButton(QStringLiteral("..."), this);
    m_browse->setAutoDefault(false);
    m_browse->setToolTip(QStringLiteral("Vyberte zdrojový soubor"));
    // The button is as wide as four dots plus 16 pixels of margin, so it stays small next to the
    // stretching file edit.
    m_browse->setFixedWidth(m_browse->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
    m_header = new QCheckBox(QStringLiteral("&první řádek obsahuje nadpisy sloupců"), this);

    // The assignment table: "Název kolonky" / "Sloupec ve zdroji dat".
    m_keyCaption = new QLabel(this);
    m_keyColumn = new QComboBox(this);
    m_keyColumn->setEditable(true);
    m_quantityCaption = new QLabel(QStringLiteral("Počet mj"), this);
    m_quantityColumn = new QComboBox(this);
    m_quantityColumn->setEditable(true);
    auto *table = new QFrame(this);
    table->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(table);
    auto *nameHeader = new QLabel(QStringLiteral("<b>Název kolonky</b>"), table);
    auto *columnHeader = new QLabel(QStringLiteral("<b>Sloupec ve zdroji dat</b>"), table);
    grid->addWidget(nameHeader, 0, 0);
    grid->addWidget(columnHeader, 0, 1);
    grid->addWidget(m_keyCaption, 1, 0);
    grid->addWidget(m_keyColumn, 1, 1);
    grid->addWidget(m_quantityCaption, 2, 0);
    grid->addWidget(m_quantityColumn, 2, 1);
    grid->setColumnStretch(1, 1);
    m_keyCaption->setBuddy(m_keyColumn);
    m_quantityCaption->setBuddy(m_quantityColumn);

    m_keyField = new QComboBox(this);
    for (int i = 0; i < kKeyFieldCount; ++i)
        m_keyField->addItem(keyFieldName(i));
    m_defaultQuantity = new QCheckBox(QStringLiteral("na přidané položky &dosadit Počet m.j. = 1"), this);

    auto *form = new QGridLayout;
    auto *sourceLabel = new QLabel(QStringLiteral("&Zdroj dat"), this);
    sourceLabel->setBuddy(m_source);
    form->addWidget(sourceLabel, 0, 0);
    form->addWidget(m_source, 0, 1);
    m_fileLabel = new QLabel(QStringLiteral("&Název zdrojového souboru"), this);
    m_fileLabel->setBuddy(m_file);
    form->addWidget(m_fileLabel, 1, 0);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(m_browse);
    form->addLayout(fileRow, 1, 1);
    form->addWidget(m_header, 2, 1);
    form->setColumnStretch(1, 1);

    auto *keyRow = new QHBoxLayout;
    auto *keyLabel = new QLabel(QStringLiteral("&Klíč pro vyhledání položek v ceníku"), this);
    keyLabel->setBuddy(m_keyField);
    keyRow->addWidget(keyLabel);
    keyRow->addWidget(m_keyField, 1);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &ItemsFileDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(table);
    layout->addLayout(keyRow);
    layout->addWidget(m_defaultQuantity);
    layout->addStretch(1);
    layout->addWidget(buttons);

    // The given settings; a stored source or key field out of range falls back to the first.
    const int source = settings.source >= 0 && settings.source < kItemsSourceCount ? settings.source : 0;
    m_source->setCurrentIndex(source);
    m_keyField->setCurrentIndex(settings.keyField >= 0 && settings.keyField < kKeyFieldCount ? settings.keyField : 0);
    m_file->setText(settings.fileName);
    m_header->setChecked(settings.headerRow);
    m_defaultQuantity->setChecked(settings.defaultQuantity);
    // Called directly, before the column texts are set, because filling the choices clears the
    // boxes. m_lastSource is still -1, so this first call always fills them.
    sourceChanged();
    m_keyColumn->setCurrentText(settings.keyColumn);
    m_quantityColumn->setCurrentText(settings.quantityColumn);
    // Set by hand because the lambda that keeps this caption in sync is connected only below.
    m_keyCaption->setText(m_keyField->currentText());

    // The handlers are connected after the stored values are applied, so loading the settings does
    // not run them a second time.
    connect(m_source, &QComboBox::currentIndexChanged, this, &ItemsFileDialog::sourceChanged);
    connect(m_keyField, &QComboBox::currentIndexChanged, this,
            [this] { m_keyCaption->setText(m_keyField->currentText()); });
    connect(m_defaultQuantity, &QCheckBox::toggled, this, &ItemsFileDialog::updateVisibility);
    connect(m_browse, &QPushButton::clicked, this, &ItemsFileDialog::browse);
    updateVisibility();
    m_source->setFocus();
}

void ItemsFileDialog::fillColumnChoices(QComboBox *box)
{
    // The current text is saved before clear() and put back afterwards, so a column the user typed
    // survives a rebuild. For example, "3" stays in the edit even when switching to a source with
    // no numbered items.
    const QString kept = box->currentText();
    box->clear();
    // Workbook and clipboard columns are numbers; dBase field names are typed.
    if (ItemsSource(m_source->currentIndex()) != ItemsSource::Dbf)
        for (int i = 1; i <= 99; ++i)
            box->addItem(QString::number(i));
    box->setCurrentText(kept);
}

void ItemsFileDialog::sourceChanged()
{
    const int source = m_source->currentIndex();
    // The choices are rebuilt when the source changes between numbered columns and field names.
    const bool wasDbf = m_lastSource == int(ItemsSource::Dbf);
    const bool isDbf = source == int(ItemsSource::Dbf);
    // The boxes are refilled only on the first call or when crossing between dBase and the other
    // sources. Moving between two non-dBase sources keeps the same 1 to 99 list and the text as
    // typed.
    if (m_lastSource < 0 || wasDbf != isDbf) {
        fillColumnChoices(m_keyColumn);
        fillColumnChoices(m_quantityColumn);
    }
    m_lastSource = source;
    updateVisibility();
}

void ItemsFileDialog::updateVisibility()
{
    const auto source = ItemsSource(m_source->currentIndex());
    const bool clipboard = source == ItemsSource::Clipboard;
    // The clipboard source has no file, so the whole file row is hidden. The header box is hidden
    // only for dBase.
    m_fileLabel->setVisible(!clipboard);
    m_file->setVisible(!clipboard);
    m_browse->setVisible(!clipboard);
    m_header->setVisible(source != ItemsSource::Dbf);
    // With "Počet m.j. = 1" checked, no quantity column is asked for, so its row is hidden.
    const bool quantity = !m_defaultQuantity->isChecked();
    m_quantityCaption->setVisible(quantity);
    m_quantityColumn->setVisible(quantity);
}

void ItemsFileDialog::browse()
{
    const auto source = ItemsSource(m_source->currentIndex());
    // The file dialog opens in the folder of the current name. With an empty name, the start
    // directory is empty and the dialog chooses its own.
    const QString start = m_file->text().isEmpty() ? QString() : QFileInfo(m_file->text()).absolutePath();
    QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Vyberte zdrojový soubor"), start, itemsSourceFilter(source));
    if (file.isEmpty())
        return;
    // The default extension when a name was typed without one.
    if (QFileInfo(file).suffix().isEmpty() && !QFileInfo::exists(file)) {
        static const char *suffixes[] = {".xls", ".dbf", "", ".xlsx", ".ods"};
        file += QLatin1String(suffixes[int(source)]);
    }
    m_file->setText(file);
}

ItemsFileSettings ItemsFileDialog::settings() const
{
    ItemsFileSettings s;
    s.source = m_source->currentIndex();
    s.keyField = m_keyField->currentIndex();
    s.fileName = m_file->text();
    s.headerRow = m_header->isChecked();
    s.keyColumn = m_keyColumn->currentText();
    s.quantityColumn = m_quantityColumn->currentText();
    s.defaultQuantity = m_defaultQuantity->isChecked();
    return s;
}

void ItemsFileDialog::accept()
{
    const ItemsFileSettings s = settings();
    // validate returns an empty string when the entries are acceptable. Otherwise it returns the
    // message shown, and nothing is read.
    const QString invalid = ItemsFileParser::validate(s);
    if (!invalid.isEmpty()) {
        m_prompter.error(invalid);
        return;
    }
    QString error;
    // The clipboard is read only for the clipboard source. Every other source passes an empty
    // text.
    const QString clipboard = ItemsSource(s.source) == ItemsSource::Clipboard ? m_clipboard() : QString();
    // The wait cursor spans only the read and is restored before any message box, so the error
    // prompt shows a normal cursor.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = m_parser.read(s, clipboard, &error);
    QGuiApplication::restoreOverrideCursor();
    if (!ok) {
        m_prompter.error(error);
        return;
    }
    QDialog::accept();
}
