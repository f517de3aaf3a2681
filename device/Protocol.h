#pragma once
// The serial protocol of Corvane processors as named data: line timing, command texts, reply
// lengths and every pause. Both ends of the line (editor and simulator) take their values here.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace tessera::protocol {

using std::chrono::milliseconds;

// ---- Line ----------------------------------------------------------------------------------

inline constexpr int kConnectBaud = 9600;  // every transaction starts here
inline constexpr std::array<int, 4> kOfferedBauds = {57600, 28800, 14400, 9600};
inline constexpr int kDefaultBaudIndex = 1;  // a transfer is offered 28800 first
inline constexpr int kDefaultBaud = kOfferedBauds[static_cast<std::size_t>(kDefaultBaudIndex)];
inline constexpr int kBitsPerByte = 10;  // start bit, 8 data bits, stop bit
inline constexpr int kParityNone = 0;
inline constexpr int kParityOdd = 1;
inline constexpr int kParityEven = 2;

// Read and write time-outs: a transfer of n bytes gives up after n * multiplier + constant.
inline constexpr milliseconds kReadTotalMultiplier{1};
inline constexpr milliseconds kReadTotalConstant{20};
inline constexpr milliseconds kWriteTotalMultiplier{1};
inline constexpr milliseconds kWriteTotalConstant{20};

// Pacing after every write: min(50 (n - 1) + 150, 1000) / 8 ms, the remainder dropped.
constexpr milliseconds WritePacingPause(std::size_t count) {
    const long long n = static_cast<long long>(std::min<std::size_t>(count, 1000));
    return milliseconds{std::min(50 * (n - 1) + 150, 1000LL) / 8};
}
static_assert(WritePacingPause(1) == milliseconds{18});
static_assert(WritePacingPause(5) == milliseconds{43});
static_assert(WritePacingPause(17) == milliseconds{118});
static_assert(WritePacingPause(256) == milliseconds{125});

// Time one byte takes on the line at `baud`.
constexpr std::chrono::nanoseconds ByteTime(int baud) {
    return std::chrono::nanoseconds{1'000'000'000LL * kBitsPerByte / (baud > 0 ? baud : 1)};
}

// Time `count` bytes take on the line at `baud`, one after the other.
constexpr std::chrono::nanoseconds LineTime(int baud, std::size_t count) {
    return ByteTime(baud) * static_cast<long long>(count);
}

// ---- Command exchange ------------------------------------------------------------------------

inline constexpr milliseconds kDrainPause{100};     // once, before a drain reads anything
inline constexpr std::size_t kDrainChunk = 80;      // scratch buffer of a drain
inline constexpr milliseconds kReplyPollPause{40};  // between queue checks of a reply
inline constexpr int kReplyPollPauses = 8;          // so at most 9 checks, 320 ms

// ---- Commands ------------------------------------------------------------------------------

inline constexpr const char* kAccessCode = "M7305";  // puts the unit in configuration mode
inline constexpr char kHandshake = 'e';              // answered "Ok"
inline constexpr const char* kOk = "Ok";
inline constexpr char kSpeedChangeLetter = 'B';
inline constexpr int kSpeedChangeDigits = 6;  // decimal baud rate, zero-padded
inline constexpr char kIdentify = 'I';
inline constexpr char kEndLink = 'X';
inline constexpr const char* kEndAndShutDown = "X05";  // after a successful upload only
inline constexpr char kBlockLengthLetter = 'L';
inline constexpr int kBlockLengthDigits = 6;  // hexadecimal byte count, zero-padded
inline constexpr char kDownloadFirst = 'N';   // before the first download block only
inline constexpr char kDownloadNext = 'Q';
inline constexpr char kUploadFirst = 'n';  // before the first upload block only
inline constexpr char kUploadNext = 'q';
inline constexpr std::size_t kLongestCommand =
    1 + static_cast<std::size_t>(std::max(kSpeedChangeDigits, kBlockLengthDigits));

inline std::string SpeedChangeCommand(int baud) {
    char text[32];
    std::snprintf(text, sizeof text, "%c%0*d", kSpeedChangeLetter, kSpeedChangeDigits, baud);
    return text;
}

inline std::string BlockLengthCommand(std::size_t length) {
    char text[32];
    std::snprintf(text, sizeof text, "%c%0*X", kBlockLengthLetter, kBlockLengthDigits,
                  static_cast<unsigned>(length));
    return text;
}

// ---- Replies -------------------------------------------------------------------------------

inline constexpr int kHandshakeReplyLength = 20;  // "Ok" read after the wait
inline constexpr int kSpeedCheckReplyLength = 2;  // taking the answers to the twenty e bytes
inline constexpr int kIdentityReplyLength = 14;   // revision.model.serial, 6, 2 and 4 hex digits
inline constexpr int kUploadDoneReplyLength = 2;  // "Ok" after the last upload block
inline constexpr const char* kIdentityFormat = "%6x.%2x.%4x";          // as the editor reads it
inline constexpr const char* kIdentityReplyFormat = "%06x.%02x.%04x";  // as the unit sends it

// ---- Transaction -----------------------------------------------------------------------------

inline constexpr milliseconds kAccessCodePause{1000};  // before the first handshake
inline constexpr milliseconds kReopenPause{200};       // between close and reopen at the new speed
inline constexpr int kSpeedCheckBytes = 20;            // e bytes sent after the reopen
inline constexpr int kSpeedCheckReads = 21;            // most reads taking their answers
inline constexpr milliseconds kLinkEndPause{100};      // after X or X05, before the close
inline constexpr std::uint32_t kOldestRevision = 0x122204;  // older firmware is refused

// Model codes of the identity reply; kModelNames is indexed by them.
inline constexpr int kModelAlder = 0;
inline constexpr int kModelBirch = 1;
inline constexpr int kModelCedar = 2;
inline constexpr int kModelDamson = 3;
inline constexpr std::array<const char*, 4> kModelNames = {"Alder", "Birch", "Cedar", "Damson"};
inline constexpr int kExtendedModelCode = kModelDamson;  // Damson holds the extended image

// ---- Block transfers -----------------------------------------------------------------------

inline constexpr std::size_t kMaxBlock = 256;
inline constexpr milliseconds kBlockRequestPause{40};  // after a request, before the data
inline constexpr milliseconds kEmptyReadPause{40};     // after a download read brought nothing
inline constexpr int kMaxEmptyReads = 10;              // in a row: the processor stopped
inline constexpr milliseconds kUploadBlockPause{100};  // after every upload block
inline constexpr int kUploadDoneAttempts = 5;
inline constexpr milliseconds kUploadDoneRetryPause{100};
inline constexpr int kCommErrorHandshakes = 10;  // e bytes after a short upload write

}  // namespace tessera::protocol
