// Shows the items area, the total panel and the item dialogs around one offer of a fresh copy of
// the demonstration company, for trying them by hand: offer_items_harness [offer ID, 0 = new]
// [card|heading|rates|picture]. With KVINDAL_GRAB=file.png it saves a picture of the window and ends.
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
    useTestFolders(s, folders);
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
        // Shown without a modal loop, which a display without a window manager does not paint.
        QDialog *shown = nullptr;
        if (dialog == QLatin1String("card") || dialog == QLatin1String("picture")) {
            auto *card = new OfferItemCard(s, offer.header, offer.items.value(2), false, &harness);
            if (dialog == QLatin1String("picture"))
                for (QPushButton *b : card->findChildren<QPushButton *>())
                    if (b->text() == QStringLiteral("Obrázek (F2)"))
                        b->click();
            shown = card;
        } else if (dialog == QLatin1String("heading")) {
            shown = new TextItemDialog(prompter, offer.items.value(0), &harness);
        } else if (dialog == QLatin1String("rates")) {
            s.settings.snizenaSazbaDph = 10;
            shown = new VatRatesDialog(s, offer, &harness);
        }
        if (shown)
            shown->show();
        // KVINDAL_GRAB=file.png: saves a picture of the window shown last and ends.
        const QString grab = qEnvironmentVariable("KVINDAL_GRAB");
        if (!grab.isEmpty())
            QTimer::singleShot(500, &harness, [&harness, shown, grab] {
                (shown ? static_cast<QWidget *>(shown) : &harness)->grab().save(grab);
                QApplication::quit();
            });
    });
    return app.exec();
}
