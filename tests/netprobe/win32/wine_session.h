#pragma once

#include <QList>
#include <QPair>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Runs the Windows program netprobe_calls.exe under wine64 inside one network namespace, with a Wine
// prefix of its own in a temporary folder. The prefix's wineserver creates the sockets of every
// program started in it, so the server is only ever started inside that namespace and the prefix
// serves no other; the destructor stops the server and removes the prefix.
class WineSession
{
public:
    // What one run printed ("key=value" lines) and how it ended.
    struct Output
    {
        bool finished = false; // ended on its own within its time limit
        int exitCode = -1;
        QList<QPair<QString, QString>> entries; // in the order printed, progress lines excluded
        QList<QList<double>> progress;          // the values of every progress call, in call order
        QString text;                           // all it wrote, for failure messages

        // The last value printed for the key; empty when there was none.
        QString value(const QString &key) const;
        QStringList values(const QString &key) const;
        double number(const QString &key) const { return value(key).toDouble(); }
        // finished with exit code 0: the program made its call.
        bool ok() const { return finished && exitCode == 0; }
    };

    // program: the path of netprobe_calls.exe (netprobe.dll lies beside it).
    WineSession(const QString &netns, const QString &program);
    ~WineSession();
    WineSession(const WineSession &) = delete;
    WineSession &operator=(const WineSession &) = delete;

    // Empty when wine64 can be found; otherwise why not (for QSKIP).
    static QString unavailableReason();

    // Creates the prefix (Wine's first start: slow); false with the reason in error().
    bool boot(int timeoutMs);
    QString error() const { return m_error; }

    // Runs the program with the arguments and waits for it, at most timeoutMs.
    Output run(const QStringList &arguments, int timeoutMs);
    // The same in two steps, for runs side by side.
    std::unique_ptr<QProcess> start(const QStringList &arguments);
    static Output finish(QProcess &process, int timeoutMs);

private:
    QStringList inNamespace(const QString &command, const QStringList &arguments) const;
    bool runTool(const QString &tool, const QStringList &arguments, int timeoutMs, QString *output);
    void stopServer();

    QString m_netns;
    QString m_program;
    QString m_wine;
    QString m_server;
    QTemporaryDir m_prefix;
    QProcessEnvironment m_environment;
    QString m_error;
    bool m_booted = false;
};
