#pragma once

#include "app/view/shell_view.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>

class CardInformation;
class IconButton;
class Launcher;
class MoreInformationController;
class NetworkInfoDataSource;
class QGridLayout;
class QStackedLayout;
class TipsPanel;

// The network details view: collects the PC's network details once per visit and shows them in
// a grid of 2 to 4 columns, with their explanation beside the grid (wide) or in a dialog (narrow).
// When the collection needs the location service, a message says so and, where the system has a
// settings page for it, offers to open that page.
class MoreInformationPage : public QWidget
{
    Q_OBJECT
public:
    // `locationSettings`: the system's location-privacy page, when it has one.
    MoreInformationPage(std::shared_ptr<NetworkInfoDataSource> source, std::optional<QUrl> locationSettings,
                        Launcher &launcher, QWidget *parent = nullptr);
    ~MoreInformationPage() override;

    MoreInformationController *controller() const { return m_controller; }
    // The page action that shows the tips; the shell places it in the title bar.
    IconButton *tipsButton() const;
    bool isWide() const { return m_wide; }
    bool tipsShown() const { return m_tipsShown; }
    TipsPanel *tipsPanel() const { return m_tipsPanel; }
    int columns() const { return m_columns; }
    const QList<CardInformation *> &cells() const { return m_cells; }
    bool isLoadingShown() const;

    // Over this platform's collector, with the page's action.
    static ShellView view(const ViewContext &context);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void relayout();
    void pressTips();
    void showLocationNotice();

    Launcher &m_launcher;
    std::optional<QUrl> m_locationSettings;
    MoreInformationController *m_controller;
    QPointer<IconButton> m_tipsButton;
    QStackedLayout *m_stack;
    QWidget *m_loading;
    QWidget *m_content;
    QGridLayout *m_grid;
    TipsPanel *m_tipsPanel;
    QList<CardInformation *> m_cells;
    bool m_wide = false;
    bool m_tipsShown = false;
    int m_columns = 0;
    bool m_noticePending = false;
};
