/*
 * Plays the bundled loading animation from the Qt resources.
 */
#include "loading_animation.h"

LoadingAnimation::LoadingAnimation(QWidget *parent)
    : LottieWidget(QStringLiteral(":/assets/animation/loading.json"), parent)
{
    setObjectName(QStringLiteral("loadingAnimation"));
}
