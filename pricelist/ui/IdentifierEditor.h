#pragma once
#include <QDialog>
#include <QStringList>

#include <optional>

class QPushButton;
class QTableWidget;
struct Session;

// "Editor položek": the identifiers of one field as a list of codes, added from the identifier
// list and removed one by one.
class IdentifierEditor : public QDialog
{
    Q_OBJECT
public:
    IdentifierEditor(Session &s, const QString &text, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    const QStringList &codes() const { return m_codes; }

public slots:
    void accept() override;
    void add();
    void remove();

private:
    void showCodes(int current);

    Session &m_s;
    QStringList m_codes;
    QString m_text;
    QTableWidget *m_list;
    QPushButton *m_remove;
};

// The field's new identifier text, or nullopt when the editor was cancelled.
std::optional<QString> editIdentifiers(Session &s, const QString &text, QWidget *parent);
