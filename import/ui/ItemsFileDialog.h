#pragma once
#include "import/ItemsFileParser.h"

#include <QDialog>
#include <functional>

class Prompter;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The dialog "Hromadné přidání položek z ceníku": source, file, columns and the price-list key of
// an items file. OK checks the entries, reads the source and closes only after a successful read;
// every failure is shown through the Prompter and the dialog stays open with what was entered.
class ItemsFileDialog : public QDialog
{
    Q_OBJECT
public:
    ItemsFileDialog(Prompter &prompter, const import::ItemsFileSettings &settings, QWidget *parent = nullptr);

    // The dialog's values (after OK: the ones that were read).
    import::ItemsFileSettings settings() const;
    const QList<import::ItemsFileRecord> &records() const { return m_parser.records(); }
    // Where the clipboard source takes its text; the system clipboard by default.
    void setClipboardReader(std::function<QString()> reader) { m_clipboard = std::move(reader); }

    QComboBox *sourceBox() const { return m_source; }
    QLineEdit *fileEdit() const { return m_file; }
    QComboBox *keyColumnBox() const { return m_keyColumn; }
    QComboBox *quantityColumnBox() const { return m_quantityColumn; }
    QComboBox *keyFieldBox() const { return m_keyField; }
    QCheckBox *headerBox() const { return m_header; }
    QCheckBox *defaultQuantityBox() const { return m_defaultQuantity; }

public slots:
    void accept() override;

private:
    void sourceChanged();
    void updateVisibility();
    void browse();
    void fillColumnChoices(QComboBox *box);

    Prompter &m_prompter;
    import::ItemsFileParser m_parser;
    std::function<QString()> m_clipboard;
    int m_lastSource = -1;
    QComboBox *m_source = nullptr;
    QLabel *m_fileLabel = nullptr;
    QLineEdit *m_file = nullptr;
    QPushButton *m_browse = nullptr;
    QCheckBox *m_header = nullptr;
    QLabel *m_keyCaption = nullptr;
    QComboBox *m_keyColumn = nullptr;
    QLabel *m_quantityCaption = nullptr;
    QComboBox *m_quantityColumn = nullptr;
    QComboBox *m_keyField = nullptr;
    QCheckBox *m_defaultQuantity = nullptr;
};
