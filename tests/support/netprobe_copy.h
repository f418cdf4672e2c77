#pragma once

#include <netprobe.h>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A copy of the native library in a folder of its own, as an installation would hold it, so that a
// test decides what lies beside it: the ARP helper program, a stand-in for it, or nothing. Every user
// may read the folder, so a test can also load the copy in a process of a normal user.
class NetprobeCopy
{
public:
    // `library`: the built libnetprobe.so.
    explicit NetprobeCopy(const QString &library);
    ~NetprobeCopy();
    NetprobeCopy(const NetprobeCopy &) = delete;
    NetprobeCopy &operator=(const NetprobeCopy &) = delete;

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString folder() const { return m_folder.path(); }
    QString libraryPath() const;
    // Where the library looks for its helper.
    QString helperPath() const;

    // A copy of `program` as the helper, with CAP_NET_RAW as an installation gives it when `capability`.
    bool addHelper(const QString &program, bool capability);
    // A shell script as the helper.
    bool addHelperScript(const QByteArray &script);
    // A copy of any other program in the folder (so a normal user may run it wherever the build lies);
    // its path, or empty.
    QString addProgram(const QString &program);

    // Loads the copy into this process (once) and sweeps with it.
    QString scan(const QByteArray &base, sweep_progress_fn progress);

private:
    bool fail(const QString &error);

    QTemporaryDir m_folder;
    QString m_error;
    void *m_handle = nullptr;
};
