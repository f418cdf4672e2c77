#include "setting_change.h"

#include "core/i18n/i18n.h"
#include "core/utils/failure_text.h"
#include "shared/widgets/dialogs.h"

QCoro::Task<> saveSetting(QPointer<QWidget> context, QCoro::Task<> change)
{
    std::exception_ptr failure;
    try {
        co_await change;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !context)
        co_return;
    Dialogs::alert(context, failureText(failure), I18n::t(QStringLiteral("settingsSaveError")));
}
