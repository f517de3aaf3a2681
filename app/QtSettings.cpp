#include "app/QtSettings.h"

#include <QSettings>

namespace tessera::gui {
namespace {

constexpr const char* kSettingsScope = "tessera";

}  // namespace

QtSettings::QtSettings() {
    writer_.setMaxThreadCount(1);  // one writer, so the texts land in the order written
}

QtSettings::~QtSettings() {
    writer_.waitForDone();
}

bool QtSettings::ReadBool(const std::string& key, bool fallback) const {
    return QSettings(kSettingsScope, kSettingsScope)
        .value(QString::fromStdString(key), fallback)
        .toBool();
}

void QtSettings::WriteBool(const std::string& key, bool value) {
    QSettings(kSettingsScope, kSettingsScope).setValue(QString::fromStdString(key), value);
}

std::string QtSettings::ReadString(const std::string& key, const std::string& fallback) const {
    {
        const std::lock_guard lock(mutex_);
        if (const auto found = pending_.find(key); found != pending_.end()) {
            return found->second;
        }
    }
    const QVariant value =
        QSettings(kSettingsScope, kSettingsScope).value(QString::fromStdString(key));
    return value.isValid() ? value.toString().toStdString() : fallback;
}

void QtSettings::WriteString(const std::string& key, const std::string& value) {
    {
        const std::lock_guard lock(mutex_);
        pending_[key] = value;
    }
    writer_.start([this, key, value] {
        QSettings(kSettingsScope, kSettingsScope)
            .setValue(QString::fromStdString(key), QString::fromStdString(value));
        const std::lock_guard lock(mutex_);
        // A later text for the key is still on its way: it stays the one read.
        if (const auto found = pending_.find(key);
            found != pending_.end() && found->second == value) {
            pending_.erase(found);
        }
    });
}

}  // namespace tessera::gui
