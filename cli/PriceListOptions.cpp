#include "cli/PriceListOptions.h"

#include "core/Session.h"
#include "core/db/Database.h"

#include <cstdio>

namespace cli {

void StderrProgress::show(const QString &message, bool)
{
    endLine();
    m_message = QString(message).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    m_percent = -1;
}

void StderrProgress::hide() { endLine(); }

void StderrProgress::setPercent(int p)
{
    if (p == m_percent)
        return;
    m_percent = p;
    std::fprintf(stderr, "\r%s %d %%", m_message.toLocal8Bit().constData(), p);
    std::fflush(stderr);
    m_open = true;
}

void StderrProgress::endLine()
{
    if (m_open)
        std::fprintf(stderr, "\n");
    m_open = false;
}

qint64 findSheet(Database &db, const QString &given)
{
    bool isId = false;
    const qint64 id = given.toLongLong(&isId);
    if (isId)
        return db.scalar(QStringLiteral("SELECT ID FROM Sklady WHERE ID = :ID"), {{QStringLiteral("ID"), id}}).toLongLong();
    return db.scalar(QStringLiteral("SELECT ID FROM Sklady WHERE CZFOLD(Nazev) = CZFOLD(:Nazev) ORDER BY Poradi, ID"),
                     {{QStringLiteral("Nazev"), given}}).toLongLong();
}

bool applyPriceListChoices(Session &s, const PriceListChoices &c, pricelist::PrintSettings &settings, QString *error)
{
    const auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (c.dealer.size() > pricelist::kPrintColumns)
        return fail(QStringLiteral("Dealerský ceník má nejvýše %1 sloupců.").arg(pricelist::kPrintColumns));
    if (c.title.size() > pricelist::kPrintTitleWidth)
        return fail(QStringLiteral("Nadpis ceníku má nejvýše %1 znaků.").arg(pricelist::kPrintTitleWidth));
    settings.sheetChoice = pricelist::SheetChoice::All;
    for (const QString &given : c.sheets) {
        const qint64 id = findSheet(s.company, given.trimmed());
        if (id <= 0)
            return fail(QStringLiteral("List ") + given + QStringLiteral(" neexistuje."));
        settings.sheetChoice = pricelist::SheetChoice::Chosen;
        if (!settings.sheets.contains(id))
            settings.sheets.append(id);
    }
    for (const QString &given : c.groups) {
        bool isId = false;
        const qint64 id = given.trimmed().toLongLong(&isId);
        if (!isId || s.company.scalar(QStringLiteral("SELECT ID FROM Skupiny WHERE ID = :ID"), {{QStringLiteral("ID"), id}}).toLongLong() <= 0)
            return fail(QStringLiteral("Skupina ") + given + QStringLiteral(" neexistuje."));
        settings.groupChoice = pricelist::GroupChoice::Chosen;
        if (!settings.groups.contains(id))
            settings.groups.append(id);
    }
    settings.noSheetName = c.noSheetName;
    if (c.withTitle) {
        settings.ownTitle = true;
        settings.ownTitleText = c.title;
    }
    settings.dealer = !c.dealer.isEmpty();
    settings.basicWhenNoLevel = c.basicWhenNoLevel;
    for (int i = 0; i < c.dealer.size(); ++i) {
        QString code = c.dealer[i].trimmed();
        pricelist::PrintColumn &col = settings.columns[size_t(i)];
        if (code.endsWith(QLatin1String(":s"), Qt::CaseInsensitive)) {
            col.sdph = true;
            code.chop(2);
        }
        if (code.compare(QLatin1String("zakl"), Qt::CaseInsensitive) == 0) {
            col.source = pricelist::kBasicPrice;
            col.heading = col.sdph ? QStringLiteral("Cena s DPH") : QStringLiteral("Cena bez DPH");
            continue;
        }
        const QVariant level = s.company.scalar(
            QStringLiteral("SELECT Zkratka FROM CenHlad WHERE CZFOLD(Zkratka) = CZFOLD(:Z) ORDER BY ID"), {{QStringLiteral("Z"), code}});
        if (!level.isValid())
            return fail(QStringLiteral("Cenová hladina ") + code + QStringLiteral(" neexistuje."));
        col.source = level.toString();
        col.heading = (col.source + (col.sdph ? QStringLiteral(" s DPH") : QStringLiteral(" bez DPH"))).left(pricelist::kPrintHeadingWidth);
    }
    return true;
}

} // namespace cli
