#pragma once
#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;
struct Session;

// "Přidat odkaz na dokument" / "Opravit odkaz na dokument" of the address and offer cards:
// description and file; adding offers to copy the file into the shared folder. A link into the
// shared folder cannot be browsed; the folder is shown beside it.
class DocumentLinkForm : public QDialog
{
    Q_OBJECT
public:
    struct Options {
        int popisWidth = 0;
        int souborWidth = 0;
        QString sharedFolder;
        std::function<bool(const QString &soubor)> isShared;
        // The checks of OK: the typed link and whether it is to be copied.
        std::function<bool(const QString &soubor, bool copy)> accept;
    };

    DocumentLinkForm(Session &s, const Options &options, const QString &popis, const QString &soubor, bool copy,
                     bool adding, QWidget *parent = nullptr);
    // The file dialog (at the user's last folder); false when no file was chosen.
    bool chooseFile();
    QString popis() const;
    QString soubor() const;
    bool copyFile() const;

    void accept() override;

private:
    void linkChanged();

    Session &m_s;
    Options m_options;
    QLineEdit *m_popis, *m_soubor, *m_folder;
    QLabel *m_folderLabel;
    QToolButton *m_browse;
    QCheckBox *m_copy;
};
