#pragma once

// The report runner's command line, shared by the program and the runner (header only, so the
// runner needs none of the program's libraries):
//   "?SYSTEMDATA=<path>?SYSTEMDATA" "?REPORTDATA=<path>?REPORTDATA"
// The runner joins its arguments with blanks and reads each path between its markers, so paths
// with blanks arrive whole however the arguments were split.

#include <QString>
#include <QStringList>

#include <optional>

namespace output {

struct RunFiles
{
    QString systemData;
    QString reportData;
};

inline const QString kSystemDataMarker = QStringLiteral("?SYSTEMDATA");
inline const QString kReportDataMarker = QStringLiteral("?REPORTDATA");

inline QStringList runnerArguments(const RunFiles &files)
{
    return {kSystemDataMarker + QLatin1Char('=') + files.systemData + kSystemDataMarker,
            kReportDataMarker + QLatin1Char('=') + files.reportData + kReportDataMarker};
}

// The text between "<marker>=" and the next "<marker>"; nullopt when either is missing.
inline std::optional<QString> textBetweenMarkers(const QString &text, const QString &marker)
{
    const QString open = marker + QLatin1Char('=');
    const qsizetype start = text.indexOf(open);
    if (start < 0)
        return std::nullopt;
    const qsizetype from = start + open.size();
    const qsizetype end = text.indexOf(marker, from);
    if (end < 0)
        return std::nullopt;
    return text.mid(from, end - from);
}

inline std::optional<RunFiles> parseRunnerArguments(const QStringList &arguments)
{
    const QString joined = arguments.join(QLatin1Char(' '));
    const std::optional<QString> system = textBetweenMarkers(joined, kSystemDataMarker);
    const std::optional<QString> report = textBetweenMarkers(joined, kReportDataMarker);
    if (!system || !report || system->isEmpty() || report->isEmpty())
        return std::nullopt;
    return RunFiles{*system, *report};
}

} // namespace output
