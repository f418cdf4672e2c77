#pragma once

#include <QWidget>

#include <memory>

class DashboardSummaryGrid;
class HomeController;
class QLabel;

// The figures above the dashboard's cards: in the narrow frame (the one with a drawer) ping,
// download and upload in one row; in the wide frame the summary grid. Follows the home controller.
class HomeHeader : public QWidget
{
    Q_OBJECT
public:
    explicit HomeHeader(std::shared_ptr<HomeController> controller, QWidget *parent = nullptr);

    void setNarrow(bool narrow);
    bool isNarrow() const { return m_narrow; }

    DashboardSummaryGrid *summaryGrid() const { return m_grid; }
    // The narrow row's figures: ping, download, upload.
    QStringList narrowFigures() const;

private:
    void sync();
    QWidget *figure(const QString &labelKey, QLabel *&value);

    std::shared_ptr<HomeController> m_controller;
    QWidget *m_row;
    QLabel *m_ping = nullptr;
    QLabel *m_download = nullptr;
    QLabel *m_upload = nullptr;
    DashboardSummaryGrid *m_grid;
    bool m_narrow = false;
};
