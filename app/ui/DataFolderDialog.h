#pragma once
#include "core/companies/CompanyList.h"

#include <QDialog>

class Prompter;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;
class QLineEdit;
class QPushButton;
class QSpinBox;

// "Umístění datové složky": the data folder on this computer (fixed path) or on another one, and
// optionally a database server that keeps the databases (the folder then keeps the files).
class DataFolderDialog : public QDialog
{
    Q_OBJECT
public:
    // `server`: the server Run.ini names now (shown, and chosen when set).
    DataFolderDialog(const QString &localFolder, Prompter &prompter, QWidget *parent = nullptr,
                     const ServerConnection &server = {});
    QString chosenFolder() const;
    // The folder with the server chosen (server.isSet() false when none).
    DataLocation chosenLocation() const;

    void accept() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateState();

    QString m_localFolder;
    Prompter &m_prompter;
    QRadioButton *m_local;
    QRadioButton *m_network;
    QLineEdit *m_localPath;
    QLineEdit *m_networkPath;
    QPushButton *m_browse;
    QGroupBox *m_server;
    QLineEdit *m_host;
    QSpinBox *m_port;
    QLineEdit *m_database;
    QLineEdit *m_user;
    QComboBox *m_sslMode;
};
