// Only the kernel's own termios headers here: glibc's <termios.h> has no termios2 and clashes.
#include "platform/posix/LineTermios.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>

namespace tessera {
namespace {

// Input settings that change, add, hold back or flush data bytes: only these spoil a raw line.
// IGNBRK and INPCK (with parity off) leave every data byte as it is.
constexpr tcflag_t kInputTranslation =
    BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IUCLC | IXON | IXOFF | IXANY;
constexpr tcflag_t kLocalModes = ECHO | ECHONL | ICANON | ISIG | IEXTEN;

}  // namespace

std::string SetRawLine(int fd, int baud, int parity) {
    if (baud <= 0) {
        return std::strerror(EINVAL);
    }
    termios2 tio{};
    if (ioctl(fd, TCGETS2, &tio) != 0) {
        return std::strerror(errno);
    }
    tio.c_iflag &= ~(kInputTranslation | IGNBRK | INPCK);
    tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tio.c_lflag &= ~kLocalModes;
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | PARODD | CRTSCTS | CBAUD |
                                          (CBAUD << IBSHIFT));
    tio.c_cflag |= CS8 | CREAD | CLOCAL | BOTHER | (BOTHER << IBSHIFT);
    if (parity == 1) {
        tio.c_cflag |= PARENB | PARODD;
    } else if (parity == 2) {
        tio.c_cflag |= PARENB;
    }
    tio.c_ispeed = static_cast<speed_t>(baud);
    tio.c_ospeed = static_cast<speed_t>(baud);
    // With VMIN 0 a terminal read of nothing returns 0, which must keep meaning "hung up".
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    if (ioctl(fd, TCSETS2, &tio) != 0) {
        return std::strerror(errno);
    }
    termios2 check{};
    if (ioctl(fd, TCGETS2, &check) != 0) {
        return std::strerror(errno);
    }
    if (check.c_ospeed != static_cast<speed_t>(baud)) {
        return "the device does not support " + std::to_string(baud) + " baud";
    }
    if ((check.c_cflag & (PARENB | PARODD)) != (tio.c_cflag & (PARENB | PARODD))) {
        return "the device does not support that parity";  // a pty forces none
    }
    return {};
}

bool ReadLineState(int fd, LineState& state) {
    termios2 tio{};
    if (ioctl(fd, TCGETS2, &tio) != 0) {
        return false;
    }
    state.baud = static_cast<int>(tio.c_ospeed);
    state.raw8N1 = (tio.c_cflag & CSIZE) == CS8 &&
                   (tio.c_cflag & (PARENB | CSTOPB | CRTSCTS)) == 0 &&
                   (tio.c_iflag & kInputTranslation) == 0 && (tio.c_oflag & OPOST) == 0 &&
                   (tio.c_lflag & kLocalModes) == 0;
    return true;
}

bool FlushInput(int fd) {
    return ioctl(fd, TCFLSH, TCIFLUSH) == 0;
}

bool FlushOutput(int fd) {
    return ioctl(fd, TCFLSH, TCOFLUSH) == 0;
}

}  // namespace tessera
