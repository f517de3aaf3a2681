#pragma once
// Text at the Windows boundary: UTF-8 inside tessera, UTF-16 at the wide system calls, and the
// system's own words for an error code.

#include <string>

namespace tessera {

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& wide);

// FormatMessage's text for a GetLastError() code, without its trailing line break.
std::string SystemReason(unsigned long error);

}  // namespace tessera
