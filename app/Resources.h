#pragma once
// The banner and icon compiled into the program from resources/tessera.qrc.

namespace tessera::gui {

inline constexpr const char* kBannerResource = ":/tessera/banner.png";
inline constexpr const char* kIconResource = ":/tessera/icon.png";

// Registers the compiled resources; a static library's registration is not pulled in by itself.
void InitResources();

}  // namespace tessera::gui
