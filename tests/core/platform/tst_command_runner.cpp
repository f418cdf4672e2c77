/*
 * Runs real programs through ProcessCommandRunner and checks the exit code and standard output it
 * returns. A program that cannot be started, or an empty program name, comes back as exit code -1.
 * Folders given to the runner are searched for bare program names. A command that outlives the
 * runner's limit is stopped and also reported as -1.
 */
#include "await_task.h"
#include "core/platform/command_runner.h"

#include <QCoroTask>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestCommandRunner : public QObject
{
    Q_OBJECT

private slots:
    void runs_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stdOut");

        // The output keeps its \r\n exactly as printed, so the runner does no line-ending
        // translation, and exit code 3 is passed back unchanged.
        QTest::newRow("output and exit code")
            << u"/bin/sh"_s << QStringList{u"-c"_s, u"printf 'a\\r\\nb'; exit 3"_s} << 3 << u"a\r\nb"_s;
        // Ends before the runner starts waiting for it: must not be taken for a failure.
        QTest::newRow("finishes at once") << u"/bin/true"_s << QStringList{} << 0 << QString();
        // A start that fails is reported as exit code -1 with empty output; run is expected to
        // return, so the awaited task must not throw.
        QTest::newRow("missing program") << u"/nonexistent/program"_s << QStringList{} << -1 << QString();
        QTest::newRow("empty program") << QString() << QStringList{} << -1 << QString();
        // Arguments reach the program as they are, never through a shell.
        QTest::newRow("no shell") << u"/bin/echo"_s << QStringList{u"$(id)"_s, u";"_s, u"x"_s} << 0
                                  << u"$(id) ; x\n"_s;
    }

    void runs()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, stdOut);

        ProcessCommandRunner runner;
        const CommandResult result = awaitTask(runner.run(program, arguments));
        QCOMPARE(result.exitCode, exitCode);
        QCOMPARE(result.stdOut, stdOut);
    }

    // Tools such as iw live in /usr/sbin, outside a normal user's PATH: the runner looks there too.
    void findsProgramsInTheSystemFolders()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString tool = folder.filePath(u"lanorix-test-tool"_s);
        QFile script(tool);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho \"found $1\"\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // The tool must not be findable on PATH, or the run below would prove nothing about the
        // extra folder.
        QVERIFY(QStandardPaths::findExecutable(u"lanorix-test-tool"_s).isEmpty());

        // The second argument lists folders to search for a bare name. The first is the same
        // argument that, at 300, stops the hung command below, so 15000 leaves the script time to
        // finish.
        ProcessCommandRunner runner(15000, {folder.path()});
        const CommandResult result = awaitTask(runner.run(u"lanorix-test-tool"_s, {u"x"_s}));
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.stdOut, u"found x\n"_s);
    }

    void hungCommandIsStopped()
    {
        ProcessCommandRunner runner(300);
        QElapsedTimer timer;
        timer.start();
        // sleep 30 far outlives the 300 limit; getting -1 in under 10 s shows the process was
        // stopped rather than waited for.
        const CommandResult result = awaitTask(runner.run(u"/bin/sleep"_s, {u"30"_s}));
        QCOMPARE(result.exitCode, -1);
        QVERIFY(timer.elapsed() < 10000);
    }
};

QTEST_GUILESS_MAIN(TestCommandRunner)
#include "tst_command_runner.moc"
