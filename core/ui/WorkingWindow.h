#pragma once
#include "core/Progress.h"

#include <QWidget>

class QLabel;
class QProgressBar;

// The working window "Pracuji...": a small modeless window with one message and an optional
// "<zrušit>" label that raises the cancel flag.
class WorkingWindow : public QWidget, public Progress
{
    Q_OBJECT
public:
    explicit WorkingWindow(QWidget *parent = nullptr);
    void show(const QString &message, bool cancellable = false) override;
    void hide() override;
    void setPercent(int percent) override;
    bool cancelRequested() override;
    State state() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_message;
    QLabel *m_cancel;
    QProgressBar *m_bar;
};
