/*
 * Keeps settings in a QSettings INI store chosen from a registry-style root key, under
 * "section/key". Values pass through the GBK conversion both ways. setRoot replaces the store, so
 * reads and writes go to the root set last; the constructor sets the default root.
 */
#include "platform/qt/qt_settings.h"

#include "platform/qt/qt_text.h"

#include <QSettings>
#include <QStringList>

namespace platform {
namespace {

QString keyOf(const std::string& section, const std::string& key)
{
    return toQString(section) + QLatin1Char('/') + toQString(key);
}

} // namespace

QtSettings::QtSettings()
{
    setRoot("Software\\Nequor\\");
}

QtSettings::~QtSettings() = default;

void QtSettings::setRoot(const std::string& rootKey)
{
    root_ = rootKey;
    // For example, "Software\Nequor\Report" gives organization Nequor and application Report.
    // "Software\A\B\C" gives A and "B-C", and an empty root gives Nequor and "default".
    QStringList parts = toQString(rootKey).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (!parts.isEmpty() &&
        parts.front().compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    QString organization = parts.isEmpty() ? QStringLiteral("Nequor") : parts.takeFirst();
    QString application =
        parts.isEmpty() ? QStringLiteral("default") : parts.join(QLatin1Char('-'));
    store_ = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, organization,
                                         application);
}

std::optional<std::string> QtSettings::read(const std::string& section,
                                            const std::string& key) const
{
    // A missing key gives an invalid QVariant, so absent returns nullopt while an empty stored
    // value returns an empty string.
    QVariant v = store_->value(keyOf(section, key));
    if (!v.isValid())
        return std::nullopt;
    return fromQString(v.toString());
}

void QtSettings::write(const std::string& section, const std::string& key, const std::string& value)
{
    store_->setValue(keyOf(section, key), toQString(value));
}

void QtSettings::remove(const std::string& section, const std::string& key)
{
    store_->remove(keyOf(section, key));
}

} // namespace platform
