#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class IconButton;
class Launcher;
class QPushButton;

// Announces a newer release: its version, a line of explanation, a button that opens the
// release's download address, and a close button. The address comes from the network, so only an
// http or https address is ever handed to the desktop; anything else opens nothing and leaves one
// line in the debug log.
class UpdateBanner : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kCardHeight = 155;
    static constexpr int kMargin = 16;

    UpdateBanner(const QString &version, const QString &url, Launcher &launcher,
                 std::function<void()> onClose, QWidget *parent = nullptr);

    QString version() const { return m_version; }
    QString url() const { return m_url; }
    QPushButton *updateButton() const { return m_updateButton; }
    IconButton *closeButton() const { return m_closeButton; }

    // Opens the release's address when it is an http or https address. False when nothing opened.
    bool _launchUrl();

private:
    QString m_version;
    QString m_url;
    Launcher &m_launcher;
    std::function<void()> m_onClose;
    QPushButton *m_updateButton;
    IconButton *m_closeButton;
};
