// Shows the offer list, the offer card and their dialogs on a fresh copy of the demonstration
// company, for trying them by hand: offer_list_harness [list|card ID|new|filter|sums|template|
// breakdown ID|bulk|settings|text|file|stats [year|months|empty]]. With KVINDAL_GRAB=file.png it saves a picture of the window and ends.
#include "TestSupport.h"
#include "core/QtTranslations.h"
#include "core/Session.h"
#include "core/settings/Settings.h"
#include "core/ui/GuiPrompter.h"
#include "core/ui/WorkingWindow.h"
#include "offers/OfferTotals.h"
#include "offers/Templates.h"
#include "offers/ui/BulkValueDialog.h"
#include "offers/ui/IdentifierBreakdownDialog.h"
#include "offers/ui/OfferCard.h"
#include "offers/ui/OfferFilterDialog.h"
#include "offers/ui/OfferListWindow.h"
#include "offers/ui/OfferStatisticsWindow.h"
#include "offers/ui/OfferSumDialog.h"
#include "offers/ui/TemplateCard.h"
#include "offers/ui/TemplateList.h"
#include "offers/ui/TextItemDialog.h"
#include "core/settings/ui/SettingsDialog.h"

#include <QTabWidget>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Set before any window is built, so their number and date texts follow Czech formats.
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    installQtTranslations(app);
    TestFolders folders;
    GuiPrompter prompter;
    WorkingWindow progress;
    Session s(prompter, progress);
    useTestFolders(s, folders);
    s.companyName = QStringLiteral("DEMO");
    // The demonstration company is copied fresh from the template each run; if it cannot be opened
    // the program ends with 1.
    if (!s.company.open(folders.installTemplate(QStringLiteral("0003.res"), QStringLiteral("DEMO.MDB"))))
        return 1;
    s.settings = readCompanySettings(s);
    // Every stored window geometry entry is set to the same empty WindowGeometry value before any
    // window is built.
    s.windowGeometry.fill(WindowGeometry{{}, {}, {}, {}, false});

    const QStringList args = app.arguments();
    // With no arguments the offer list is shown; the ID defaults to 1, and text that is not a
    // number gives 0 from toLongLong.
    const QString what = args.value(1, QStringLiteral("list"));
    const qint64 id = args.value(2, QStringLiteral("1")).toLongLong();
    QWidget *shown = nullptr;
    // Both are built in every mode but only loaded or prepared when chosen, and they live on the
    // stack until the event loop ends.
    OfferListWindow list(s);
    OfferCard card(s);
    // Kept at function scope, so the loaded items stay alive for the whole event loop rather than
    // ending with the branch.
    QList<offers::OfferItem> items;
    if (what == QLatin1String("list")) {
        list.load();
        shown = &list;
    } else if (what == QLatin1String("card") || what == QLatin1String("new")) {
        // "new" and "card" share one path that differs only in mode; a refused prepare ends the
        // program with 1.
        if (!card.prepare(what == QLatin1String("new") ? offers::CardMode::New : offers::CardMode::Edit, id))
            return 1;
        shown = &card;
    } else if (what == QLatin1String("filter")) {
        offers::OfferFilter f;
        // A filter by state 1 that also asks for unsettled offers, to show both choices filled in.
        f.byState = f.unsettled = true;
        f.state = 1;
        shown = new OfferFilterDialog(s, f);
    } else if (what == QLatin1String("sums")) {
        // Sums the offers with IDs 1 to 8.
        shown = new OfferSumDialog(offers::sumOffers(s, {1, 2, 3, 4, 5, 6, 7, 8}), s.settings.symbolMeny, true);
    } else if (what == QLatin1String("template")) {
        // value(0) gives a default-constructed template if the company has none, so the card still
        // opens.
        shown = new TemplateCard(s, offers::loadTemplates(s.company).value(0), false);
    } else if (what == QLatin1String("breakdown")) {
        items = offers::loadItems(s.company, id);
        shown = new IdentifierBreakdownDialog(s, items);
    } else if (what == QLatin1String("settings")) {
        auto *d = new SettingsDialog(s, nullptr, chooseTemplateCode);
        // Opens on the last tab; if no QTabWidget is found the dialog keeps its own first tab.
        if (auto *tabs = d->findChild<QTabWidget *>())
            tabs->setCurrentIndex(tabs->count() - 1);
        shown = d;
    } else if (what == QLatin1String("text")) {
        offers::OfferItem item;
        item.Textova = true;
        item.Popis = QStringLiteral("Doprava materiálu a odvoz suti k likvidaci odpadu");
        shown = new TextItemDialog(prompter, item);
    } else if (what == QLatin1String("file")) {
        auto *d = new QFileDialog(nullptr, QStringLiteral("Vyberte požadovaný soubor"), QDir::tempPath());
        // The Qt file dialog is an ordinary widget, so grab() can picture it.
        d->setOption(QFileDialog::DontUseNativeDialog);
        shown = d;
    } else if (what == QLatin1String("stats")) {
        // The demonstration company's history: this year, the last two years, or a year without offers.
        auto *w = new OfferStatisticsWindow(s);
        // The default filter for today's date shows the current year.
        offers::StatisticsFilter f = offers::defaultStatisticsFilter(QDate::currentDate());
        const QString period = args.value(2);
        if (period == QLatin1String("months")) {
            f.period = offers::StatisticsPeriod::Months;
            // From 23 months back to this month covers 24 months, the last two years.
            f.monthFrom = QDate::currentDate().addMonths(-23);
            f.monthTo = QDate::currentDate();
        } else if (period == QLatin1String("empty")) {
            // A year the demonstration data has no offers for.
            f.year = 2001;
        }
        w->setFilter(f);
        shown = w;
        // KVINDAL_CHARTS=DIR: the report's pictures as well, to look at them one by one.
        const QString charts = qEnvironmentVariable("KVINDAL_CHARTS");
        if (!charts.isEmpty()) {
            const offers::StatisticsReport r = w->report();
            // Files are named from 1, chart1.png, chart2.png, and so on; a file that cannot be
            // opened is skipped without a message.
            for (int i = 0; i < r.charts.size(); ++i) {
                QFile file(QDir(charts).filePath(QStringLiteral("chart%1.png").arg(i + 1)));
                if (file.open(QIODevice::WriteOnly))
                    file.write(r.charts[i].png);
            }
        }
    } else if (what == QLatin1String("bulk")) {
        shown = new BulkValueDialog(prompter, BulkValueDialog::Kind::Marze);
    }
    // An unknown word ends with 2, apart from 1 for a company or card that could not be opened.
    if (!shown)
        return 2;
    shown->show();
    const QString grab = qEnvironmentVariable("KVINDAL_GRAB");
    if (!grab.isEmpty())
        QTimer::singleShot(700, shown, [shown, grab] {
            shown->grab().save(grab);
            QApplication::quit();
        });
    return app.exec();
}
