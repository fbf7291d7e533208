// Shows address-book windows on a fresh company for trying them by hand:
//   address_card_harness register   the card loading from a register that answers one byte
//                                   every half second (the card's working window, cancel, deadline)
//   address_card_harness postcodes  the post-code list as a new data folder has it
#include "AddressBookFixture.h"
#include "addressbook/ui/AddressCard.h"
#include "addressbook/ui/PostCodeList.h"
#include "core/ui/GuiPrompter.h"
#include "core/ui/WorkingWindow.h"

#include <QApplication>
#include <QNetworkProxyFactory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    TestFolders folders;
    GuiPrompter prompter;
    WorkingWindow progress;
    Session s(prompter, progress);
    useTestFolders(s, folders);
    s.companyName = QStringLiteral("FIRMA");
    if (!s.company.open(folders.installTemplate(QStringLiteral("0001.res"), QStringLiteral("FIRMA.MDB")))
        || !s.global.open(folders.installTemplate(QStringLiteral("0002.res"), QStringLiteral("Global.MDB"))))
        return 1;

    const QString what = app.arguments().value(1, QStringLiteral("register"));
    if (what == QLatin1String("postcodes")) {
        PostCodeList list(s, true);
        if (!list.load())
            return 1;
        return list.exec() == QDialog::Accepted ? 0 : 1;
    }
    CannedServer server(CannedServer::http(200, "application/json",
                                           R"({"ico":"27074358","obchodniJmeno":"Stavby Šťastný s.r.o.",)"
                                           R"("sidlo":{"nazevObce":"Brno","nazevUlice":"Údolní","cisloDomovni":567,"psc":60200}})"),
                        500);
    QFile ini(s.programFolder + QStringLiteral("Run.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    ini.write((QStringLiteral("[ARES]\nAdresa=") + server.base() + QStringLiteral("\n")).toUtf8());
    ini.close();
    AddressCard card(s, addressbook::CardMode::New, 0);
    if (!card.prepare(QStringLiteral("270 74 358")))
        return 1;
    return card.exec() == QDialog::Accepted ? 0 : 1;
}
