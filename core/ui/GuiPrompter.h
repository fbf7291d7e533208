#pragma once
#include "core/Prompter.h"

class QWidget;

// Message boxes with the program's texts; Yes/No questions show "Ano" and "Ne".
class GuiPrompter : public Prompter
{
public:
    void information(const QString &text) override;
    void warning(const QString &text) override;
    void error(const QString &text) override;
    bool question(const QString &text) override;
    bool input(const QString &title, const QString &label, QString &value) override;
    // The input dialog with its line edit in QLineEdit::Password mode.
    bool password(const QString &title, const QString &label, QString &value) override;
    void report(const QString &heading, const QStringList &lines) override;
};
