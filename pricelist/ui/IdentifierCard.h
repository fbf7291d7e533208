#pragma once
#include "pricelist/Identifiers.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

// "Identifikátor": code, name and whether the identifier is left out of the offers' breakdown.
class IdentifierCard : public QDialog
{
    Q_OBJECT
public:
    IdentifierCard(Session &s, const pricelist::Identifier &identifier, bool readOnly, QWidget *parent = nullptr);
    const pricelist::Identifier &identifier() const { return m_identifier; }

public slots:
    void accept() override;

private:
    Session &m_s;
    pricelist::Identifier m_identifier;
    QString m_storedCode;
    QLineEdit *m_code;
    QLineEdit *m_name;
    QCheckBox *m_unused;
};

// Opens the card of a new identifier (id 0) or of a stored one, with the rights, re-read and
// record lock checks. The saved identifier, or nullopt.
std::optional<pricelist::Identifier> editIdentifier(Session &s, qint64 id, QWidget *parent);
