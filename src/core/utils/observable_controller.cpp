/*
 * A one-way disposed flag that silences changed() for good.
 */
#include "core/utils/observable_controller.h"

void ObservableController::dispose()
{
    m_disposed = true;
}

void ObservableController::notify()
{
    if (!m_disposed)
        emit changed();
}
