#include "app/ui/SplashWindow.h"

#include "core/db/Upgrade.h"

#include <QLabel>
#include <QVBoxLayout>

SplashWindow::SplashWindow(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("splash"));
    setStyleSheet(QStringLiteral("#splash { background: #1f4e79; } QLabel { color: white; }"));
    auto *name = new QLabel(QStringLiteral("Kvindal"), this);
    QFont f = name->font();
    f.setPointSize(28);
    f.setBold(true);
    name->setFont(f);
    auto *subtitle = new QLabel(QStringLiteral("Cenové nabídky, ceník a adresář"), this);
    auto *version = new QLabel(QStringLiteral("Verze ") + QLatin1String(kProgramVersion), this);
    auto *wait = new QLabel(QStringLiteral("Prosím čekejte..."), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 28, 32, 24);
    layout->addWidget(name);
    layout->addWidget(subtitle);
    layout->addStretch();
    layout->addWidget(version);
    layout->addWidget(wait);
    setFixedSize(420, 240);
}
