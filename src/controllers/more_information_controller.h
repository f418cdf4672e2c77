#pragma once

#include "core/network_info/network_info_data_source.h"

#include "core/utils/observable_controller.h"
#include <QCoro/QCoroTask>

#include <QString>

#include <memory>
#include <optional>

// Runs one collection of the network details for the network information screen and holds its
// result, a loading flag and the failure text.
class MoreInformationController : public ObservableController
{
    Q_OBJECT

public:
    explicit MoreInformationController(std::shared_ptr<NetworkInfoDataSource> source,
                                       QObject *parent = nullptr);

    const std::optional<NetworkData> &networkData() const { return m_networkData; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &error() const { return m_error; }

    QCoro::Task<> loadNetworkInfo();
    // No notification is sent afterwards; a collection still running keeps its result quietly.
    void dispose() override;

private:
    std::shared_ptr<NetworkInfoDataSource> m_source;
    std::optional<NetworkData> m_networkData;
    bool m_isLoading = false;
    std::optional<QString> m_error;
};
