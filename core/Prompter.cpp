#include "core/Prompter.h"

#include <cstdio>

static void put(const char *kind, const QString &text)
{
    std::fprintf(stderr, "%s: %s\n", kind, qUtf8Printable(text));
}

void ConsolePrompter::information(const QString &text) { put("Informace", text); }
void ConsolePrompter::warning(const QString &text) { put("Upozornění", text); }
void ConsolePrompter::error(const QString &text) { put("Chyba", text); }

bool ConsolePrompter::question(const QString &text)
{
    put("Dotaz", text + (m_answer ? QStringLiteral(" [Ano]") : QStringLiteral(" [Ne]")));
    return m_answer;
}

bool ConsolePrompter::input(const QString &, const QString &, QString &) { return false; }

void ConsolePrompter::report(const QString &heading, const QStringList &lines)
{
    put("Informace", heading);
    for (const QString &l : lines)
        std::fprintf(stderr, "  %s\n", qUtf8Printable(l));
}
