#pragma once

#include <QByteArray>
#include <QTemporaryDir>

// Points HOME and the XDG folders at a fresh temporary folder before Qt starts, so the documents
// folder (the database) and the preferences of a test never touch the user's own.
class PrivateHome
{
public:
    PrivateHome()
    {
        const QByteArray home = m_dir.path().toUtf8();
        qputenv("HOME", home);
        qputenv("XDG_CONFIG_HOME", home + "/.config");
        qputenv("XDG_DATA_HOME", home + "/.local/share");
        qputenv("XDG_DOCUMENTS_DIR", home + "/Documents");
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

#define LANORIX_UI_TEST_MAIN(TestClass)                                                                      \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        PrivateHome home;                                                                                    \
        QApplication app(argc, argv);                                                                        \
        TestClass test;                                                                                      \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
