// Shows the dialog "Hromadné přidání položek z ceníku" on its own, for looking at it and trying it
// with the keyboard. Run by hand: items_file_harness [SOURCE 0-4] [0|1 default quantity]
#include "TestSupport.h"
#include "import/ui/ItemsFileDialog.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ScriptedPrompter prompter;
    import::ItemsFileSettings s;
    const QStringList args = app.arguments();
    s.source = args.value(1, QStringLiteral("0")).toInt();
    s.defaultQuantity = args.value(2, QStringLiteral("1")) != QLatin1String("0");
    s.fileName = s.source == 1 ? QStringLiteral("/home/obchod/objednavka.dbf") : QStringLiteral("/home/obchod/objednavka.xls");
    s.keyColumn = s.source == 1 ? QStringLiteral("KATALOG") : QStringLiteral("1");
    s.quantityColumn = s.source == 1 ? QStringLiteral("POCET") : QStringLiteral("2");
    ItemsFileDialog dialog(prompter, s);
    dialog.show();
    return app.exec();
}
