#pragma once

#include "pricelist/PriceListPrint.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
struct Session;
namespace output {
class DotNetDataSet;
}

// "Tisk - export ceníku": which sheets, groups and items of the price list go out, an ordinary or
// a dealer list with up to six price columns, the title, print or export. OK builds the print
// tables and opens the print form for module 2 or 3 (print) or 102 or 103 (export). The settings
// can be stored under a name (Filtry) and the last ones are remembered per user.
class PriceListPrintDialog : public QDialog
{
    Q_OBJECT
public:
    PriceListPrintDialog(Session &s, const pricelist::PrintContext &context, QWidget *parent = nullptr);

    // The dialog's current choices, and applying settings to it.
    pricelist::PrintSettings settings() const;
    void applySettings(const pricelist::PrintSettings &settings);
    bool exportMode() const;
    void setExportMode(bool exportMode);
    QString settingsName() const;

    // Commands, as the buttons run them.
    void loadSettings();
    void saveUnderCurrentName();
    void saveUnderNewName();
    void standardSettings();
    void choosePrice(int column);
    void accept() override;

    // What OK does with the tables: opens the print form (replaceable for tests).
    using FormOpener = std::function<void(int module, std::shared_ptr<const output::DotNetDataSet> data)>;
    void setFormOpener(FormOpener opener) { m_openForm = std::move(opener); }

    QListWidget *sheetList() const { return m_sheetList; }
    QListWidget *groupList() const { return m_groupList; }

private:
    void updateEnabled();

    Session &m_s;
    pricelist::PrintContext m_context;
    qint64 m_settingsId = 0;  // the named setting loaded or saved last; 0: none
    QString m_settingsName;
    FormOpener m_openForm;

    QLabel *m_nameLabel;
    QRadioButton *m_currentSheet, *m_allSheets, *m_chosenSheets;
    QListWidget *m_sheetList;
    QCheckBox *m_noSheetName;
    QWidget *m_groupBox;
    QRadioButton *m_allGroups, *m_chosenGroups;
    QListWidget *m_groupList;
    QLabel *m_groupsOff;
    QCheckBox *m_onlyMarked;
    QCheckBox *m_dealer;
    QCheckBox *m_basicWhenNoLevel;
    struct ColumnRow
    {
        QLineEdit *source;
        QPushButton *choose;
        QComboBox *type;
        QLineEdit *heading;
    };
    std::array<ColumnRow, pricelist::kPrintColumns> m_columns{};
    QWidget *m_columnBox;
    QCheckBox *m_ownTitle;
    QLineEdit *m_ownTitleText;
    QRadioButton *m_print;
    QRadioButton *m_export;
};

// "Tisk" of the price-list window.
void printPriceList(Session &s, const pricelist::PrintContext &context, QWidget *parent);
