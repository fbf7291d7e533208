#pragma once
#include "addressbook/Ares.h"

#include <QDialog>

// "Ověření dle registru ARES" (TfrmAresOvereni): the card's values beside the register's, the
// differing register values in bold red; "Ano" accepts the register's values.
class AresComparisonDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AresComparisonDialog(const ares::Verification &v, QWidget *parent = nullptr);
};
