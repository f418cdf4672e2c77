/*
 * Loads the network details once per call through the shared data source and keeps the last good
 * result, a loading flag and the failure text for the screen, notifying before and after.
 */
#include "controllers/more_information_controller.h"

#include <QDebug>
#include <QPointer>

#include <exception>

MoreInformationController::MoreInformationController(std::shared_ptr<NetworkInfoDataSource> source,
                                                     QObject *parent)
    : ObservableController(parent), m_source(std::move(source))
{
}

QCoro::Task<> MoreInformationController::loadNetworkInfo()
{
    QPointer<MoreInformationController> self(this);
    // The source outlives this collection even when the screen and its controller go first.
    const std::shared_ptr<NetworkInfoDataSource> source = m_source;
    m_isLoading = true;
    m_error.reset();
    notify();

    std::optional<NetworkData> result;
    std::optional<QString> failure;
    try {
        result = co_await source->getNetworkData();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
        qDebug().noquote() << QStringLiteral("Error loading network information: ") + *failure;
    }
    if (!self)
        co_return;
    // A success replaces the data, and its error was already cleared above; a failure keeps the
    // previous data and sets only the text.
    if (result)
        m_networkData = result;
    else
        m_error = failure;
    // Once disposed, the result is kept, but the loading flag stays set and nothing is notified.
    if (isDisposed())
        co_return;
    m_isLoading = false;
    notify();
}

void MoreInformationController::dispose()
{
    ObservableController::dispose();
    disconnect(this, &MoreInformationController::changed, nullptr, nullptr);
}
