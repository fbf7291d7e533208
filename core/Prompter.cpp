/*
 * The headless prompter: each message goes to standard error as one line headed by its kind word,
 * questions print and return the fixed answer, text input always declines, and passwords are read
 * from a terminal with echo turned off.
 */
#include "core/Prompter.h"

#include <cstdio>
#include <termios.h>
#include <unistd.h>

// Every message kind shares this one line format, "kind: text", written as UTF-8.
static void put(const char *kind, const QString &text)
{
    std::fprintf(stderr, "%s: %s\n", kind, qUtf8Printable(text));
}

void ConsolePrompter::information(const QString &text) { put("Informace", text); }
void ConsolePrompter::warning(const QString &text) { put("Upozornění", text); }
void ConsolePrompter::error(const QString &text) { put("Chyba", text); }

bool ConsolePrompter::question(const QString &text)
{
    // The assumed answer is printed beside the question so the output shows what was decided;
    // nothing is read from input.
    put("Dotaz", text + (m_answer ? QStringLiteral(" [Ano]") : QStringLiteral(" [Ne]")));
    return m_answer;
}

bool ConsolePrompter::input(const QString &, const QString &, QString &) { return false; }

bool ConsolePrompter::password(const QString &, const QString &label, QString &value)
{
    // Without a terminal (a pipe or a script) nobody can type, so the call counts as cancelled.
    if (!isatty(STDIN_FILENO))
        return false;
    std::fprintf(stderr, "%s ", qUtf8Printable(label));
    std::fflush(stderr);
    termios saved{};
    tcgetattr(STDIN_FILENO, &saved);
    termios quiet = saved;
    // Only echo is turned off; line input stays, so fgets still returns at Enter.
    quiet.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    char buffer[1024];
    const bool read = std::fgets(buffer, sizeof buffer, stdin) != nullptr;
    // The saved mode is restored before the read is checked, so end of input also leaves the
    // terminal echoing again.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // The typed Enter was not echoed, so a newline ends the prompt line.
    std::fputs("\n", stderr);
    if (!read)
        return false;
    QByteArray typed(buffer);
    if (typed.endsWith('\n'))
        typed.chop(1);
    value = QString::fromUtf8(typed);
    return true;
}

void ConsolePrompter::report(const QString &heading, const QStringList &lines)
{
    put("Informace", heading);
    for (const QString &l : lines)
        std::fprintf(stderr, "  %s\n", qUtf8Printable(l));
}
