/*
 * Checks a document link before its record is saved, and asks the user through the Prompter when
 * the linked file does not exist.
 */
#include "core/fs/DocumentLink.h"

#include "core/Prompter.h"

#include <QFileInfo>

bool acceptDocumentLink(Prompter &p, const QString &link, const std::function<QString(const QString &)> &resolve,
                        bool copy)
{
    const QString trimmed = link.trimmed();
    if (trimmed.isEmpty()) {
        p.information(QStringLiteral("Není zadán odkaz na soubor."));
        return false;
    }
    const QString path = resolve(trimmed);
    if (QFileInfo(path).isFile())
        return true;
    const QString missing = QStringLiteral("Zadaný odkaz na soubor %1 není platný (soubor fyzicky neexistuje), ").arg(path);
    if (copy) {
        p.warning(missing + QStringLiteral("není možné ho proto zkopírovat."));
        return false;
    }
    // Without copying, the answer to the question decides whether a link to a missing file is
    // saved anyway.
    return p.question(missing + QStringLiteral("opravdu chcete uložit záznam ?"));
}
