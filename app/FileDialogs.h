#pragma once
// The open and save dialogs for configuration files.

#include <QString>
#include <optional>
#include <string>

class QWidget;

namespace tessera::gui {

// Qt's own dialog everywhere, so it looks and behaves the same on every desktop and in tests.
std::optional<std::string> AskConfigurationFileName(QWidget* parent, bool forSaving,
                                                    const std::string& title);

}  // namespace tessera::gui
