#include "app/QtSettings.h"

#include <QSettings>

namespace tessera::gui {
namespace {

constexpr const char* kSettingsScope = "tessera";

}  // namespace

bool QtSettings::ReadBool(const std::string& key, bool fallback) const {
    return QSettings(kSettingsScope, kSettingsScope)
        .value(QString::fromStdString(key), fallback)
        .toBool();
}

void QtSettings::WriteBool(const std::string& key, bool value) {
    QSettings(kSettingsScope, kSettingsScope).setValue(QString::fromStdString(key), value);
}

std::string QtSettings::ReadString(const std::string& key, const std::string& fallback) const {
    const QVariant value =
        QSettings(kSettingsScope, kSettingsScope).value(QString::fromStdString(key));
    return value.isValid() ? value.toString().toStdString() : fallback;
}

void QtSettings::WriteString(const std::string& key, const std::string& value) {
    QSettings(kSettingsScope, kSettingsScope)
        .setValue(QString::fromStdString(key), QString::fromStdString(value));
}

}  // namespace tessera::gui
