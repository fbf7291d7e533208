/*
 * Shows messages, questions and input dialogs modally over the active window. Each one runs inside
 * a WorkingWindowsAside scope, so visible working windows are hidden while the dialog is open and
 * shown again when it returns.
 */
#include "core/ui/GuiPrompter.h"

#include "core/ui/InfoWindow.h"
#include "core/ui/WorkingWindow.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {

// The working window stays on top of everything: while a message waits for the user it steps
// aside, so that no message is ever hidden behind it, and comes back afterwards.
class WorkingWindowsAside
{
public:
    WorkingWindowsAside()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *working = qobject_cast<WorkingWindow *>(w); working && working->isVisible()) {
                // QWidget::hide and show are called directly, bypassing WorkingWindow's own show,
                // which would reset the message and hide the progress bar.
                working->QWidget::hide();
                m_hidden << working;
            }
    }
    ~WorkingWindowsAside()
    {
        // QPointer turns null if the window was deleted while the dialog was open, so such a
        // window is skipped.
        for (const QPointer<WorkingWindow> &w : m_hidden)
            if (w)
                w->QWidget::show();
    }
    // Not copyable, so no copy can show the same windows a second time.
    WorkingWindowsAside(const WorkingWindowsAside &) = delete;
    WorkingWindowsAside &operator=(const WorkingWindowsAside &) = delete;

private:
    QList<QPointer<WorkingWindow>> m_hidden;
};

void box(QMessageBox::Icon icon, const QString &title, const QString &text)
{
    WorkingWindowsAside aside;
    QMessageBox mb(icon, title, text, QMessageBox::Ok, QApplication::activeWindow());
    mb.exec();
}

} // namespace

void GuiPrompter::information(const QString &text) { box(QMessageBox::Information, QStringLiteral("Informace"), text); }
void GuiPrompter::warning(const QString &text) { box(QMessageBox::Warning, QStringLiteral("Upozornění"), text); }
void GuiPrompter::error(const QString &text) { box(QMessageBox::Critical, QStringLiteral("Chyba"), text); }

bool GuiPrompter::question(const QString &text)
{
    WorkingWindowsAside aside;
    QMessageBox mb(QMessageBox::Question, QStringLiteral("Potvrzení"), text, QMessageBox::NoButton,
                   QApplication::activeWindow());
    QPushButton *yes = mb.addButton(QStringLiteral("&Ano"), QMessageBox::YesRole);
    mb.addButton(QStringLiteral("&Ne"), QMessageBox::NoRole);
    mb.setDefaultButton(yes);
    mb.exec();
    // True only when "Ano" was pressed; any other way of closing the box gives false.
    return mb.clickedButton() == yes;
}

bool GuiPrompter::input(const QString &title, const QString &label, QString &value)
{
    WorkingWindowsAside aside;
    bool ok = false;
    const QString v = QInputDialog::getText(QApplication::activeWindow(), title, label, QLineEdit::Normal, value, &ok);
    // value is left unchanged when the dialog is cancelled.
    if (ok)
        value = v;
    return ok;
}

bool GuiPrompter::password(const QString &title, const QString &label, QString &value)
{
    WorkingWindowsAside aside;
    // Built by hand so the button texts can be set.
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("PasswordDialog"));
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Storno"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.textValue();
    return true;
}

void GuiPrompter::report(const QString &heading, const QStringList &lines)
{
    WorkingWindowsAside aside;
    // The heading becomes the first line of the window's text, above the lines.
    InfoWindow w(heading + QLatin1Char('\n') + lines.join(QLatin1Char('\n')), QApplication::activeWindow());
    w.exec();
}
