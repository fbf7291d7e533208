#pragma once
#include "import/ImportDefinition.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QPlainTextEdit;
struct Session;

// The card of a definition that imports documents from Money: name, description and the
// settings text (Key=Value lines), which is edited as plain text. OK validates and saves.
class MoneyDefinitionCard : public QDialog
{
    Q_OBJECT
public:
    MoneyDefinitionCard(Session &s, const import::Definition &d, bool readOnly, QWidget *parent = nullptr);
    // The definition as the card holds it (after OK: as saved, with its ID).
    import::Definition definition();
    QPlainTextEdit *settingsEdit() const { return m_settings; }

public slots:
    void accept() override;

private:
    void collect();

    Session &m_s;
    import::Definition m_d;
    bool m_readOnly;
    QLineEdit *m_name = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QPlainTextEdit *m_settings = nullptr;
};

