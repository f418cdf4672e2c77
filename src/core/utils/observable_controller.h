#pragma once

#include <QObject>

// The base of every state holder a screen observes: it changes its fields, then calls notify(),
// and listeners redraw on changed(). After dispose() it never notifies again, so work that was
// still running when its screen went away finishes quietly.
class ObservableController : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Ends notifications for good. Subclasses that stop work of their own extend it and call it.
    virtual void dispose();
    bool isDisposed() const { return m_disposed; }

signals:
    void changed();

protected:
    // Emits changed() unless disposed.
    void notify();

private:
    bool m_disposed = false;
};
