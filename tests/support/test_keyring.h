#pragma once

#include <QDBusContext>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The private gnome-keyring that scripts/with-keyring starts for a test, handled the way a person
// or the desktop would: locking it, looking at what it holds, deleting an entry. Only for a test run
// through that script (isPrivate()); never the user's own keyring.
class TestKeyring
{
public:
    // True inside scripts/with-keyring, whose keyring is made for the test and thrown away.
    static bool isPrivate();
    // Locks the login keyring, as the desktop does after a time or on a screen lock.
    static void lock();
    // Whether the login keyring is locked now.
    static bool isLocked();
    // The Secret Service items QtKeychain keeps for `service` and `key`, unlocked or locked.
    static QStringList items(const QString &service, const QString &key, bool locked);
    // The time the item was last changed, as the keyring records it (readable while locked).
    static quint64 modified(const QString &item);
    // Deletes the entry, as a person would in the keyring manager.
    static void deleteEntry(const QString &service, const QString &key);
    // Kills the daemon that serves the keyring on the test's bus (SIGKILL, as a crash would) and waits
    // until its name has left the bus.
    static void killDaemon();
};

// Answers every prompt of the keyring with "cancel", as a person who dismisses the unlock dialog.
// Takes the prompter's name on the test's session bus, where gnome-keyring looks for it.
class CancellingPrompter : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.keyring.internal.Prompter")

public:
    CancellingPrompter();
    ~CancellingPrompter() override;

    bool isRegistered() const { return m_registered; }
    // Prompts answered so far.
    int cancelled() const { return m_cancelled; }

public slots:
    void BeginPrompting(const QDBusObjectPath &callback);
    void PerformPrompt(const QDBusObjectPath &callback, const QString &type, const QVariantMap &properties,
                       const QString &exchange);
    void StopPrompting(const QDBusObjectPath &callback);

private:
    void answer(const QString &caller, const QDBusObjectPath &callback, const QString &method,
                const QVariantList &arguments);

    bool m_registered = false;
    int m_cancelled = 0;
};
