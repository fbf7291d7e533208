#pragma once
#include "core/Progress.h"
#include "core/Prompter.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Records every message with its kind and answers questions from a queue (default: No).
class ScriptedPrompter : public Prompter
{
public:
    struct Message {
        Kind kind;
        QString text;
    };
    void information(const QString &text) override { messages.append({Kind::Information, text}); }
    void warning(const QString &text) override { messages.append({Kind::Warning, text}); }
    void error(const QString &text) override { messages.append({Kind::Error, text}); }
    bool question(const QString &text) override
    {
        messages.append({Kind::Question, text});
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    bool input(const QString &, const QString &, QString &value) override
    {
        if (inputs.isEmpty())
            return false;
        value = inputs.takeFirst();
        return true;
    }
    void report(const QString &heading, const QStringList &lines) override
    {
        messages.append({Kind::Information, heading + QLatin1Char('\n') + lines.join(QLatin1Char('\n'))});
    }
    QStringList texts() const;
    QString last() const { return messages.isEmpty() ? QString() : messages.last().text; }

    QList<Message> messages;
    QList<bool> answers;
    QStringList inputs;
};

// A temporary program folder holding the real templates, forms and notes of the build, and an
// empty data folder beside it.
class TestFolders
{
public:
    TestFolders();
    bool isValid() const { return m_dir.isValid(); }
    QString programFolder() const;  // with a trailing slash
    QString dataFolder() const;     // with a trailing slash; exists
    QString root() const { return m_dir.path(); }
    // Copies a template (0001.res, 0002.res, 0003.res) to a file of the data folder.
    QString installTemplate(const QString &templateName, const QString &fileName) const;
    static QString buildTemplate(const QString &templateName);

private:
    QTemporaryDir m_dir;
};
