#pragma once
#include <QString>
#include <QStringList>

// Every message box the program shows goes through a Prompter with its exact text, so the logic
// can be driven by windows in the program and by a scripted prompter in tests.
class Prompter
{
public:
    enum class Kind { Information, Warning, Error, Question };
    virtual ~Prompter() = default;
    virtual void information(const QString &text) = 0;
    virtual void warning(const QString &text) = 0;
    virtual void error(const QString &text) = 0;
    // Yes/No question; true means Yes.
    virtual bool question(const QString &text) = 0;
    // Text input; false when cancelled.
    virtual bool input(const QString &title, const QString &label, QString &value) = 0;
    // A secret (a database server's password): typed without echo, never recorded or logged by
    // the prompter; false when cancelled.
    virtual bool password(const QString &title, const QString &label, QString &value) = 0;
    // The information window "Informace" with one line per problem of a bulk operation.
    virtual void report(const QString &heading, const QStringList &lines) = 0;
};

// Writes messages to standard error and answers questions with a fixed answer (headless use).
class ConsolePrompter : public Prompter
{
public:
    explicit ConsolePrompter(bool answer = false) : m_answer(answer) {}
    void information(const QString &text) override;
    void warning(const QString &text) override;
    void error(const QString &text) override;
    bool question(const QString &text) override;
    bool input(const QString &title, const QString &label, QString &value) override;
    // Asks on the terminal with echo off; false without a terminal.
    bool password(const QString &title, const QString &label, QString &value) override;
    void report(const QString &heading, const QStringList &lines) override;

private:
    bool m_answer;
};
