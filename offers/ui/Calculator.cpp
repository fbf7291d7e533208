/*
 * Tries each listed calculator program in turn and starts the first one found on the path that
 * launches detached; only when none starts is a warning shown.
 */
#include "offers/ui/Calculator.h"

#include "core/Prompter.h"

#include <QProcess>
#include <QStandardPaths>

void startCalculator(Prompter &prompter)
{
    for (const char *name : {"gnome-calculator", "kcalc", "mate-calc", "galculator", "qalculate-gtk", "xcalc"}) {
        const QString program = QStandardPaths::findExecutable(QLatin1String(name));
        if (!program.isEmpty() && QProcess::startDetached(program, {}))
            return;
    }
    prompter.warning(QStringLiteral("Program \"Kalkulačka\" není v systému Windows nainstalován."));
}
