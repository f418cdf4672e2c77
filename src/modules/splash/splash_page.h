#pragma once

#include <QWidget>

// Shown while start-up builds the program's objects: the icon and name in the middle, the credit
// at the bottom. It needs nothing that start-up builds, so its texts are fixed.
class SplashPage : public QWidget
{
    Q_OBJECT
public:
    explicit SplashPage(QWidget *parent = nullptr);
};
