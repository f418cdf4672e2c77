#pragma once

#include <QObject>

#include <optional>

// What the dashboard needs to know about the PC's connection: whether the first connection is
// Wi-Fi and whether the internet is reachable. Either may be unknown (no platform backend); the
// dashboard then keeps what it assumed, which leaves scanning and testing offered.
class ConnectionFacts : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether the connection is Wi-Fi; none when the platform cannot say.
    virtual std::optional<bool> isWifi() const = 0;
    // Whether the internet is reachable; none when the platform cannot say.
    virtual std::optional<bool> hasInternet() const = 0;

signals:
    // The platform reported a new reachability.
    void internetChanged(bool hasInternet);
};

// The platform's own facts through QNetworkInformation (NetworkManager on Linux, the network list
// on Windows). Without a backend both facts are unknown and nothing is ever reported.
class NetworkInformationFacts : public ConnectionFacts
{
    Q_OBJECT
public:
    explicit NetworkInformationFacts(QObject *parent = nullptr);

    std::optional<bool> isWifi() const override;
    std::optional<bool> hasInternet() const override;

private:
    bool m_loaded = false;
};

// Facts set by hand: tests and previews.
class FixedConnectionFacts : public ConnectionFacts
{
    Q_OBJECT
public:
    explicit FixedConnectionFacts(std::optional<bool> wifi = std::nullopt,
                                  std::optional<bool> internet = std::nullopt, QObject *parent = nullptr);

    std::optional<bool> isWifi() const override { return m_wifi; }
    std::optional<bool> hasInternet() const override { return m_internet; }
    // Changes the reachability and reports it, as the platform would.
    void setHasInternet(bool hasInternet);

private:
    std::optional<bool> m_wifi;
    std::optional<bool> m_internet;
};
