#include "TestSupport.h"

#include <QDir>
#include <QFile>

QStringList ScriptedPrompter::texts() const
{
    QStringList out;
    for (const Message &m : messages)
        out << m.text;
    return out;
}

namespace {
void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QDir src(from);
    for (const QFileInfo &fi : src.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (fi.isDir())
            copyTree(fi.filePath(), to + QLatin1Char('/') + fi.fileName());
        else
            QFile::copy(fi.filePath(), to + QLatin1Char('/') + fi.fileName());
    }
}
} // namespace

TestFolders::TestFolders()
{
    const QString program = programFolder();
    copyTree(QStringLiteral(KVINDAL_PROGRAM_DIR "/Res"), program + QStringLiteral("Res"));
    copyTree(QStringLiteral(KVINDAL_PROGRAM_DIR "/RES"), program + QStringLiteral("RES"));
    QDir().mkpath(dataFolder());
}

QString TestFolders::programFolder() const { return m_dir.path() + QStringLiteral("/program/"); }
QString TestFolders::dataFolder() const { return m_dir.path() + QStringLiteral("/data/"); }

QString TestFolders::buildTemplate(const QString &templateName)
{
    return QStringLiteral(KVINDAL_PROGRAM_DIR "/Res/") + templateName;
}

QString TestFolders::installTemplate(const QString &templateName, const QString &fileName) const
{
    const QString target = dataFolder() + fileName;
    QFile::remove(target);
    QFile::copy(buildTemplate(templateName), target);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}
