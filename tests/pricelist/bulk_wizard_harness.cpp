// Shows the repricing and bulk change wizards on the demonstration company for trying them by hand:
//   bulk_wizard_harness reprice|bulk [PAGE] [ITEMS]
// PAGE opens the wizard at that page (1 settings, 2 filter, 3 confirmation; the repricing with
// its settings option ticked); PAGE 4 adds ITEMS items (default 200000) and starts the run, to
// watch the working page and try "Přerušit".
#include "TestSupport.h"
#include "core/ui/GuiPrompter.h"
#include "core/ui/WorkingWindow.h"
#include "pricelist/ui/BulkChangeWizard.h"
#include "pricelist/ui/RepricingWizard.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QSqlQuery>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    TestFolders folders;
    GuiPrompter prompter;
    WorkingWindow progress;
    Session s(prompter, progress);
    useTestFolders(s, folders);
    s.companyName = QStringLiteral("DEMO");
    if (!s.company.open(folders.installTemplate(QStringLiteral("0003.res"), QStringLiteral("DEMO.MDB")))
        || !s.global.open(folders.installTemplate(QStringLiteral("0002.res"), QStringLiteral("Global.MDB"))))
        return 1;

    const bool repricing = app.arguments().value(1) != QLatin1String("bulk");
    const int page = app.arguments().value(2, QStringLiteral("0")).toInt();
    if (page == 4) {
        // Copies of the demonstration items, in one transaction. The indexes in Czech order would
        // make the copying slow; the harness does without them.
        QStringList czech;
        for (QSqlQuery q = s.company.query(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index'")); q.next();)
            if (q.value(1).toString().contains(QStringLiteral("CZECH")))
                czech << q.value(0).toString();
        for (const QString &index : czech)
            s.company.exec(QStringLiteral("DROP INDEX ") + index);
        const int wanted = app.arguments().value(3, QStringLiteral("200000")).toInt();
        Transaction t(s.company);
        QSqlQuery copy(s.company.handle());
        copy.prepare(QStringLiteral("INSERT INTO Zasoby (Sklad, Skupina, Popis, NakCena, PrCenaBDPH, PrCenaSDPH, SDPH, SazbaDPH, "
                                    "Zaok, Prepocitat, TypHodnoty, Marze, Rabat, CenSkupina, Chyba) SELECT Sklad, Skupina, Popis, "
                                    "NakCena, PrCenaBDPH, PrCenaSDPH, SDPH, SazbaDPH, Zaok, Prepocitat, TypHodnoty, Marze, Rabat, "
                                    "CenSkupina, 0 FROM Zasoby ORDER BY ID LIMIT :N"));
        for (int n = 0; n < wanted;) {
            copy.bindValue(QStringLiteral(":N"), qMin(wanted - n, 100000));
            if (!copy.exec() || copy.numRowsAffected() <= 0)
                return 1;
            n += copy.numRowsAffected();
        }
        t.commit();
    }
    pricelist::RunScope scope;
    std::unique_ptr<BulkWizard> wizard;
    if (repricing) {
        auto *w = new RepricingWizard(s, scope);
        w->settingsOption()->setChecked(page > 0);
        wizard.reset(w);
    } else {
        wizard.reset(new BulkChangeWizard(s, scope));
    }
    for (int i = 0; i < 4 && wizard->page() < qMin(page, 3); ++i)
        wizard->next();
    if (page == 4)
        QTimer::singleShot(1000, wizard.get(), [&] { wizard->next(); });
    return wizard->exec() == QDialog::Accepted ? 0 : 1;
}
