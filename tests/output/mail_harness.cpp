// Shows the e-mail windows on the demonstration company for trying them by hand:
//   mail_harness [send|send-smtp|settings|settings-smtp|settings-text|settings-readonly]
// send: "Odeslat e-mail" as the print form opens it; send-smtp: the same with SMTP switched on;
// settings*: "Nastavení e-mailu" (with SMTP on, on its text tab, or for a user without the right
// to the company's data). Windows are shown non-modally so they can be looked at.
#include "TestSupport.h"
#include "core/settings/Settings.h"
#include "core/ui/GuiPrompter.h"
#include "core/ui/WorkingWindow.h"
#include "output/MailSecrets.h"
#include "output/SmtpClient.h"
#include "output/ui/MailSettingsDialog.h"
#include "output/ui/SendMailDialog.h"

#include <QApplication>
#include <QTabWidget>

using namespace output;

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
    loadUserSettings(s);
    s.settings = readCompanySettings(s);

    const QString what = app.arguments().value(1, QStringLiteral("send"));
    if (what.endsWith(QLatin1String("smtp"))) {
        SmtpSettings smtp;
        smtp.enabled = true;
        smtp.host = QStringLiteral("smtp.firma.example");
        smtp.user = QStringLiteral("nabidky@firma.example");
        smtp.sender = QStringLiteral("nabidky@firma.example");
        saveSmtpSettings(s, smtp);
    }
    if (what == QLatin1String("settings-readonly"))
        s.user.yesNo[size_t(Permission::UdajeFirma)] = false;
    QWidget *window = nullptr;
    if (what.startsWith(QLatin1String("send"))) {
        window = new SendMailDialog(prompter, QStringLiteral("jan.novak@odberatel.example"), nullptr, &s);
    } else {
        auto *dialog = new MailSettingsDialog(s, programSecrets());
        if (what == QLatin1String("settings-text") || what == QLatin1String("settings-readonly"))
            dialog->tabs()->setCurrentIndex(1);
        window = dialog;
    }
    window->show();
    return app.exec();
}
