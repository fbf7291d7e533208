#pragma once
#include "core/settings/SettingsForm.h"

#include <QDialog>
#include <QPixmap>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QToolButton;

// The offer template list opened for choosing the default template (with its own commands to add
// and edit templates): the chosen template's code, nullopt when closed without a choice. The
// offers module provides it through the program; without it the default cannot be changed.
using TemplateChooser = std::function<std::optional<QString>(Session &, const QString &current, QWidget *parent)>;

// "Nastavení": company data, global settings and the user's profile, each tab shown by right.
class SettingsDialog : public QDialog
{
    Q_OBJECT
public:
    SettingsDialog(Session &session, QWidget *parent = nullptr, TemplateChooser chooseTemplate = {});

    void accept() override;

private:
    QWidget *buildCompanyTab();
    QWidget *buildGlobalTab();
    QWidget *buildProfileTab();
    void showValues();
    SettingsFormValues enteredValues() const;
    void showLogo();
    void loadLogo();
    void changePictureFolder();
    void focusField(SettingsField field);
    void showTemplate();
    // Opens the template list; false when closed without a choice.
    bool chooseTemplate();

    Session &m_session;
    SettingsTabs m_tabs;
    SettingsFormValues m_shown;
    QByteArray m_logo;

    QTabWidget *m_pages = nullptr;
    QWidget *m_companyPage = nullptr;
    QWidget *m_globalPage = nullptr;
    QList<QLineEdit *> m_firma;  // keys 1-12
    QLabel *m_logoView = nullptr;
    QLineEdit *m_prefix = nullptr;
    QSpinBox *m_cislo = nullptr;
    QSpinBox *m_pocetMist = nullptr;
    QLineEdit *m_pictureFolder = nullptr;
    QDoubleSpinBox *m_sazba = nullptr;
    QDoubleSpinBox *m_snizenaSazba = nullptr;
    QCheckBox *m_zaokrouhlit = nullptr;
    QLineEdit *m_symbolMeny = nullptr;
    QComboBox *m_historie = nullptr;
    QCheckBox *m_tisk = nullptr;
    QCheckBox *m_useSablona = nullptr;
    QLineEdit *m_sablona = nullptr;
    QToolButton *m_chooseSablona = nullptr;
    QString m_sablonaCode;
    TemplateChooser m_chooseTemplate;
    QCheckBox *m_nezobrazovatNC = nullptr;
    QCheckBox *m_dotaz = nullptr;
    QCheckBox *m_hromadne = nullptr;
};

// The main window's "Nastavení programu". True when the user confirmed and the settings were
// saved: the caller then refreshes the company name on the status bar and the logo.
bool openSettingsDialog(Session &session, QWidget *parent, TemplateChooser chooseTemplate = {});

// The company logo for display; null when there is none or it cannot be read.
QPixmap companyLogo(const Session &session);
