/*
 * Implements Progress as an always-on-top tool window. The cancel label is a plain QLabel:
 * eventFilter catches its mouse release and raises the cancel flag that Progress keeps.
 */
#include "core/ui/WorkingWindow.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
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
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    m_bar->hide();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_message);
    layout->addWidget(m_bar);
    layout->addWidget(m_cancel);
    setMinimumWidth(280);
}

void WorkingWindow::show(const QString &message, bool cancellable)
{
    m_message->setText(message);
    m_cancel->setVisible(cancellable);
    m_bar->hide();
    QWidget::show();
    raise();
    // Lets the window paint while the caller keeps working, without letting the user act on other
    // windows.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void WorkingWindow::hide() { QWidget::hide(); }

void WorkingWindow::setPercent(int percent)
{
    // The bar appears at the first percentage, and the window grows to fit it.
    if (m_bar->isHidden()) {
        m_bar->show();
        adjustSize();
    }
    if (m_bar->value() == percent)
        return;
    m_bar->setValue(percent);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool WorkingWindow::cancelRequested()
{
    // Processes all events, user input included, so a click on <zrušit> reaches eventFilter before
    // the flag is read.
    QApplication::processEvents();
    return Progress::cancelRequested();
}

Progress::State WorkingWindow::state() const
{
    return {isVisible(), m_message->text(), !m_cancel->isHidden()};
}

bool WorkingWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_cancel && event->type() == QEvent::MouseButtonRelease)
        requestCancel();
    return QWidget::eventFilter(watched, event);
}
