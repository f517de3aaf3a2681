#pragma once
// The connect dialog's two answers, and the port name and speed a transfer makes of them.

#include <cstddef>
#include <string>

#include "device/PortNames.h"
#include "device/Protocol.h"

namespace tessera {

struct ConnectChoice {
    int portIndex = -1;   // entry of the COM port list: 0 "COM 1" .. 15 "COM 16"
    int baudIndex = -1;   // radio button: index of protocol::kOfferedBauds
    bool backup = false;  // upload only: save what the processor holds before replacing it
    bool operator==(const ConnectChoice&) const = default;
};

// The dialog remembers nothing: every transfer opens it at the default port and speed.
inline constexpr ConnectChoice kConnectDialogOpening{kDefaultComPort - 1,
                                                     protocol::kDefaultBaudIndex};

inline bool IsOfferedChoice(const ConnectChoice& choice) {
    return choice.portIndex >= 0 && choice.portIndex < kListedComPorts && choice.baudIndex >= 0 &&
           choice.baudIndex < static_cast<int>(protocol::kOfferedBauds.size());
}

// Entry 11 is COM12. The choice must be offered.
inline std::string PortNameOf(const ConnectChoice& choice) {
    return ComPortName(choice.portIndex + 1);
}

inline int BaudRateOf(const ConnectChoice& choice) {
    return protocol::kOfferedBauds[static_cast<std::size_t>(choice.baudIndex)];
}

}  // namespace tessera
