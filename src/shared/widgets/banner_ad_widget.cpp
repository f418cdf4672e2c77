/*
 * Creates the placeholder hidden and fixed at zero size, so it takes no layout space.
 */
#include "banner_ad_widget.h"

BannerAdWidget::BannerAdWidget(QWidget *parent) : QWidget(parent)
{
    setFixedSize(0, 0);
    setVisible(false);
}
