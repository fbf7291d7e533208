#include "core/ui/WorkingWindow.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

WorkingWindow::WorkingWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Pracuji..."));
    m_message = new QLabel(this);
    m_message->setAlignment(Qt::AlignCenter);
    m_cancel = new QLabel(QStringLiteral("<u>&lt;zrušit&gt;</u>"), this);
    m_cancel->setAlignment(Qt::AlignCenter);
    m_cancel->setCursor(Qt::PointingHandCursor);
    m_cancel->installEventFilter(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_message);
    layout->addWidget(m_cancel);
    setMinimumWidth(280);
}

void WorkingWindow::show(const QString &message, bool cancellable)
{
    m_message->setText(message);
    m_cancel->setVisible(cancellable);
    QWidget::show();
    raise();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void WorkingWindow::hide() { QWidget::hide(); }

bool WorkingWindow::cancelRequested()
{
    QApplication::processEvents();
    return Progress::cancelRequested();
}

bool WorkingWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_cancel && event->type() == QEvent::MouseButtonRelease)
        requestCancel();
    return QWidget::eventFilter(watched, event);
}
