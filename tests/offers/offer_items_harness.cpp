// Shows the items area, the total panel and the item dialogs around one offer of a fresh copy of
// the demonstration company, for trying them by hand: offer_items_harness [offer ID, 0 = new]
// [card|heading|rates|picture].
#include "TestSupport.h"
#include "core/Session.h"
#include "core/settings/Settings.h"
#include "core/ui/GuiPrompter.h"
#include "offers/ui/OfferItemCard.h"
#include "offers/ui/OfferItemsHarness.h"
#include "offers/ui/OfferItemsView.h"
#include "offers/ui/TextItemDialog.h"
#include "offers/ui/VatRatesDialog.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestFolders folders;
    GuiPrompter prompter;
    SilentProgress progress;
    Session s(prompter, progress);
    s.dataFolder = folders.dataFolder();
    s.lockFolder = s.dataFolder + QStringLiteral("LOCK/");
    QDir().mkpath(s.lockFolder);
    s.companyName = QStringLiteral("DEMO");
    if (!s.company.open(folders.installTemplate(QStringLiteral("0003.res"), QStringLiteral("DEMO.MDB"))))
        return 1;
    s.settings = readCompanySettings(s);
    s.userSettings.soucetOznRozpis = true;

    const QStringList args = app.arguments();
    OfferItemsHarness harness(s, args.value(1, QStringLiteral("1")).toLongLong());
    harness.show();
    const QString dialog = args.value(2);
    QTimer::singleShot(300, &harness, [&] {
        offers::Offer &offer = harness.offer();
        if (!offer.items.isEmpty()) {
            offer.items[2].marked = offer.items[3].marked = true;
            harness.items()->setCurrentIndex(2);
            harness.items()->itemsChanged();
        }
        if (dialog == QLatin1String("card") || dialog == QLatin1String("picture")) {
            OfferItemCard card(s, offer.header, offer.items.value(2), false, &harness);
            if (dialog == QLatin1String("picture"))
                QTimer::singleShot(200, &card, [&card] {
                    for (QPushButton *b : card.findChildren<QPushButton *>())
                        if (b->text() == QStringLiteral("Obrázek (F2)"))
                            b->click();
                });
            card.exec();
        } else if (dialog == QLatin1String("heading")) {
            TextItemDialog(prompter, offer.items.value(0), &harness).exec();
        } else if (dialog == QLatin1String("rates")) {
            s.settings.snizenaSazbaDph = 10;
            editOfferVatRates(s, offer, &harness);
        }
    });
    return app.exec();
}
