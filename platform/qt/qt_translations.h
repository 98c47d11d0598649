#pragma once
// Qt's own windows (the file dialogs, the buttons of message boxes, the printer set-up)
// speak Chinese, as every other text the user reads does.

namespace platform {

// Installs Qt's Chinese translation into the running application, once per application
// object. False when there is no application or the translation is not installed
// (Debian's qt6-translations-l10n); Qt's texts then stay English.
bool installQtTranslations();

} // namespace platform
