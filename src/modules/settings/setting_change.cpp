#include "setting_change.h"

#include "core/i18n/i18n.h"
#include "core/security/security_errors.h"
#include "core/utils/failure_text.h"
#include "shared/widgets/dialogs.h"

namespace {

// The message names the cause a person can act on: a credential store that gave no key (none
// running, locked, refused) is the usual one on a Linux desktop.
QString messageKeyFor(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const CredentialStoreError &) {
        return QStringLiteral("settingsKeyringUnavailable");
    } catch (...) {
        return QStringLiteral("settingsNotSaved");
    }
}

} // namespace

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
    Dialogs::alert(context, failureText(failure), I18n::t(messageKeyFor(failure)));
}
