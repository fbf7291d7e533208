#pragma once
#include "offers/OfferList.h"

#include <QDialog>

class NumberEdit;
class QCheckBox;
class QComboBox;
class DateField;
class QLineEdit;
class QRadioButton;
struct Session;

// "Filtr" of the offer list ("Zobrazovat jen nabídky"): each condition has a check box that
// enables its fields. Opened with "filtr aktivní" ticked and the choices of the previous use.
class OfferFilterDialog : public QDialog
{
    Q_OBJECT
public:
    OfferFilterDialog(Session &s, const offers::OfferFilter &filter, QWidget *parent = nullptr);
    offers::OfferFilter filter() const;

public slots:
    void accept() override;

private:
    void chooseCompany();
    void updateEnabled();

    Session &m_s;
    qint64 m_companyId;
    QString m_companyName;
    QCheckBox *m_active;
    QCheckBox *m_byState, *m_unsettled, *m_byCompany, *m_byCompanyText, *m_byIssued, *m_byValid, *m_bySettled,
        *m_byDescription, *m_byAmount, *m_byIssuer;
    QComboBox *m_state;
    QLineEdit *m_company, *m_companyText, *m_description, *m_issuer;
    DateField *m_issuedFrom, *m_issuedTo, *m_validFrom, *m_validTo, *m_settledFrom, *m_settledTo;
    QRadioButton *m_withVat, *m_withoutVat;
    NumberEdit *m_amountFrom, *m_amountTo;
    QList<std::pair<QCheckBox *, QList<QWidget *>>> m_rows;
};
