#pragma once
#include "core/locks/RecordLock.h"
#include "import/ImportDefinition.h"

#include <QDialog>

#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;
struct Session;

// "Nastavení importu": the card of one price-list or address-book import definition. The tabs
// hold the source, matching and filing of new records, the mapping of the target fields and
// the settings applied to imported records. OK validates and saves.
class DefinitionCard : public QDialog
{
    Q_OBJECT
public:
    DefinitionCard(Session &s, const import::Definition &d, bool readOnly, QWidget *parent = nullptr);
    // The definition as the card holds it (after OK: as saved, with its ID).
    import::Definition definition();
    bool readOnly() const { return m_readOnly; }
    // The source's columns offered in every column choice.
    void setColumns(const QStringList &columns);
    QTabWidget *tabs() const { return m_tabs; }

public slots:
    void accept() override;

private:
    struct MappingRow
    {
        QCheckBox *check = nullptr;
        QComboBox *kind = nullptr;    // "pevná marže"/"pevný rabat" or "bez daně"/"s daní"
        QComboBox *source = nullptr;  // "z databáze" / "pevná hodnota"
        QStackedWidget *valueStack = nullptr;
        QComboBox *column = nullptr;
        QLineEdit *fixed = nullptr;
    };

    QWidget *buildGeneral();
    QWidget *buildPriceMatching();
    QWidget *buildAddressMatching();
    QWidget *buildMapping();
    QWidget *buildPriceSettings();
    QWidget *buildAddressSettings();
    void load();
    void collect();
    void updateEnabled();
    void updateSourceKind();
    void chooseFile();
    void chooseTable();
    void readColumns(bool quiet);
    void chooseNewSheet();
    void chooseNewGroup();
    void chooseFilterSheet();
    void chooseFilterGroup();
    void choosePriceGroup();
    void chooseIdentifiers();
    void chooseLevel();
    void editDescription();
    QString sheetName(qint64 id);
    QString groupName(qint64 id);

    Session &m_s;
    import::Definition m_d;
    bool m_readOnly;
    bool m_price;
    QStringList m_columns;
    QTabWidget *m_tabs = nullptr;
    QPushButton *m_ok = nullptr;

    // General.
    QLineEdit *m_name = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QComboBox *m_sourceKind = nullptr;
    QLineEdit *m_file = nullptr;
    QLabel *m_tableLabel = nullptr;
    QLineEdit *m_table = nullptr;
    QToolButton *m_tableButton = nullptr;

    // Matching and new records.
    QRadioButton *m_noMatching = nullptr, *m_matching = nullptr;
    QComboBox *m_reference = nullptr;
    QCheckBox *m_createNew = nullptr;
    QLineEdit *m_newSheet = nullptr, *m_newGroup = nullptr;
    QToolButton *m_newSheetButton = nullptr, *m_newGroupButton = nullptr;
    QCheckBox *m_filter = nullptr, *m_filterInGroup = nullptr;
    QLineEdit *m_filterSheet = nullptr, *m_filterGroup = nullptr;
    QToolButton *m_filterSheetButton = nullptr, *m_filterGroupButton = nullptr;
    QLabel *m_filterNote = nullptr;

    QList<MappingRow> m_rows;

    // Settings.
    QCheckBox *m_newOnly = nullptr;
    QCheckBox *m_setPriceGroup = nullptr, *m_setIdentifiers = nullptr, *m_setRounding = nullptr, *m_setPriceType = nullptr,
              *m_setRecalc = nullptr, *m_setLevel = nullptr;
    QLineEdit *m_priceGroup = nullptr, *m_identifiers = nullptr, *m_level = nullptr;
    QToolButton *m_priceGroupButton = nullptr, *m_identifiersButton = nullptr, *m_levelButton = nullptr;
    QComboBox *m_rounding = nullptr, *m_priceType = nullptr, *m_recalc = nullptr, *m_recalcBy = nullptr;
};

// Opens the card of a stored definition (Opravit, with its record lock), of a copy (Kopírovat,
// id 0) or of a new one: the Money card for Money documents, else the card of price-list and
// address imports. The saved ID, or nullopt when nothing was saved.
std::optional<qint64> editDefinition(Session &s, const import::Definition &d, QWidget *parent);

// "Editor": the description in a larger window; OK takes the text back.
class MemoEditorDialog : public QDialog
{
    Q_OBJECT
public:
    MemoEditorDialog(const QString &text, bool readOnly, QWidget *parent = nullptr);
    QString text() const;

private:
    QPlainTextEdit *m_edit;
};

// "Vyberte importní tabulku": the tables (sheets) of a source, column "Nazev".
class SourceTableDialog : public QDialog
{
    Q_OBJECT
public:
    SourceTableDialog(const QStringList &tables, const QString &current, QWidget *parent = nullptr);
    QString chosen() const;

private:
    class QListWidget *m_list;
};
