#pragma once

#include "lottie_widget.h"

// The packaged loading animation, centred and looping.
class LoadingAnimation : public LottieWidget
{
    Q_OBJECT
public:
    explicit LoadingAnimation(QWidget *parent = nullptr);
};
