#include "core/ui/GuiPrompter.h"

#include "core/ui/InfoWindow.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {
void box(QMessageBox::Icon icon, const QString &title, const QString &text)
{
    QMessageBox mb(icon, title, text, QMessageBox::Ok, QApplication::activeWindow());
    mb.exec();
}
} // namespace

void GuiPrompter::information(const QString &text) { box(QMessageBox::Information, QStringLiteral("Informace"), text); }
void GuiPrompter::warning(const QString &text) { box(QMessageBox::Warning, QStringLiteral("Upozornění"), text); }
void GuiPrompter::error(const QString &text) { box(QMessageBox::Critical, QStringLiteral("Chyba"), text); }

bool GuiPrompter::question(const QString &text)
{
    QMessageBox mb(QMessageBox::Question, QStringLiteral("Potvrzení"), text, QMessageBox::NoButton,
                   QApplication::activeWindow());
    QPushButton *yes = mb.addButton(QStringLiteral("&Ano"), QMessageBox::YesRole);
    mb.addButton(QStringLiteral("&Ne"), QMessageBox::NoRole);
    mb.setDefaultButton(yes);
    mb.exec();
    return mb.clickedButton() == yes;
}

bool GuiPrompter::input(const QString &title, const QString &label, QString &value)
{
    bool ok = false;
    const QString v = QInputDialog::getText(QApplication::activeWindow(), title, label, QLineEdit::Normal, value, &ok);
    if (ok)
        value = v;
    return ok;
}

void GuiPrompter::report(const QString &heading, const QStringList &lines)
{
    InfoWindow w(heading + QLatin1Char('\n') + lines.join(QLatin1Char('\n')), QApplication::activeWindow());
    w.exec();
}
