#pragma once
#include <QDialog>

class Prompter;
class QRadioButton;
class QLineEdit;
class QPushButton;

// "Umístění datové složky": the data folder on this computer (fixed path) or on another one.
class DataFolderDialog : public QDialog
{
    Q_OBJECT
public:
    DataFolderDialog(const QString &localFolder, Prompter &prompter, QWidget *parent = nullptr);
    QString chosenFolder() const;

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
};
