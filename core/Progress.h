#pragma once
#include <QString>
#include <QStringList>

#include <functional>

// The working window "Pracuji...": one message, optionally a cancel label that raises the
// process-wide cancel flag. Long operations clear the flag, show, poll cancelRequested(), hide.
class Progress
{
public:
    virtual ~Progress() = default;
    virtual void show(const QString &message, bool cancellable = false) = 0;
    virtual void hide() = 0;
    // Share of the work done (0-100) for long work that can tell; show() starts without it.
    virtual void setPercent(int) {}
    // Long operations poll this; the window lets the user's click through first.
    virtual bool cancelRequested() { return m_cancel; }
    void requestCancel() { m_cancel = true; }
    // What is shown now, so that a short interruption (a wait for another station) can put it back.
    struct State
    {
        bool visible = false;
        QString message;
        bool cancellable = false;
    };
    virtual State state() const { return {}; }
    void clearCancel() { m_cancel = false; }

private:
    bool m_cancel = false;
};

// Shows nothing; used headless and in tests. Remembers the messages shown; tests may act the
// moment a piece of work ends (onHide).
class SilentProgress : public Progress
{
public:
    void show(const QString &message, bool cancellable = false) override
    {
        shown.append(message);
        visible = true;
        m_cancellable = cancellable;
    }
    void hide() override
    {
        visible = false;
        if (onHide) {
            const std::function<void()> hook = onHide;  // the hook may replace itself
            hook();
        }
    }
    void setPercent(int p) override { percent = p; }
    State state() const override { return {visible, shown.isEmpty() ? QString() : shown.last(), m_cancellable}; }
    QStringList shown;
    int percent = -1;
    bool visible = false;
    std::function<void()> onHide;

private:
    bool m_cancellable = false;
};

// Hides the working window on every way out of a scope.
class ProgressScope
{
public:
    ProgressScope(Progress &p, const QString &message, bool cancellable = false) : m_p(p)
    {
        m_p.show(message, cancellable);
    }
    ~ProgressScope() { m_p.hide(); }
    ProgressScope(const ProgressScope &) = delete;
    ProgressScope &operator=(const ProgressScope &) = delete;

private:
    Progress &m_p;
};
