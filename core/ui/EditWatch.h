#pragma once
#include <QList>
#include <QObject>

class QWidget;

// Notices every change of the fields under a card from the moment it is made: a text typed or
// filled in by a command (a town from the post code, a level chosen), a box ticked, a choice in a
// combo box, a row of a list added, changed or removed. Made once the card has been loaded, so
// only what the user does afterwards counts. Cards use it to ask before edits are thrown away.
class EditWatch : public QObject
{
public:
    explicit EditWatch(QWidget *root);
    bool edited() const { return m_edited; }
    // Fields that hold no data of the card (a calculator beside it) are not watched.
    void ignore(const QList<QWidget *> &widgets);

private:
    bool m_edited = false;
};
