#include "platform/posix/TermiosBackend.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/PortDiscovery.h"
#include "platform/RealClock.h"
#include "platform/posix/LineTermios.h"
#include "platform/posix/PosixTime.h"

namespace tessera {
namespace {

std::chrono::nanoseconds MonotonicNow() {
    return RealClock{}.Now();
}

bool MeansGone(int error) {
    return error == EIO || error == ENXIO || error == ENODEV;
}

}  // namespace

TermiosBackend::TermiosBackend() : resolve_(ResolvePortName) {}

// Both ways a port in use is refused: the exclusive-use flag (open fails), or our lock (root).
constexpr const char* kBusyHint = " (another program has the port open)";

// Serial devices are usually open to the dialout group only.
constexpr const char* kDialoutHint =
    ". Serial ports belong to the dialout group: add yourself with "
    "\"sudo usermod -aG dialout $USER\" and log in again.";

void TermiosBackend::Fail(int error) {
    lastError_ = std::strerror(error);
}

void TermiosBackend::FailLine(int error) {
    Fail(error);
    failed_ = true;
}

bool TermiosBackend::OpenDevice(const std::string& portName) {
    CloseDevice();
    lastError_.clear();
    const std::string path = resolve_(portName, lastError_);
    if (path.empty()) {
        return false;
    }
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        const int error = errno;
        lastError_ = path + ": " + std::strerror(error);
        if (error == EACCES || error == EPERM) {
            lastError_ += kDialoutHint;
        } else if (error == EBUSY) {
            lastError_ += kBusyHint;
        }
        return false;
    }
    if (::isatty(fd_) == 0) {
        lastError_ = path + ": not a serial device";
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    // TIOCEXCL keeps other openers out but not root; the lock keeps out every copy of us.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        lastError_ = path + ": " + std::strerror(error == EWOULDBLOCK ? EBUSY : error) +
                     (error == EWOULDBLOCK ? kBusyHint : "");
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    ::ioctl(fd_, TIOCEXCL);
    gone_ = false;
    failed_ = false;
    FlushInput(fd_);  // a pty keeps what was queued before the last close; a UART would not
    return true;
}

bool TermiosBackend::SetEventMask() {
    return true;  // no events are watched
}

bool TermiosBackend::SetTimeouts(const SerialTimeouts& timeouts) {
    timeouts_ = timeouts;
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK) != 0) {
        Fail(errno);
        return false;
    }
    return true;
}

bool TermiosBackend::SetLineSettings(const LineSettings& settings) {
    const std::string error = SetRawLine(fd_, settings.baudRate, settings.parity);
    if (!error.empty()) {
        lastError_ = error;
        return false;
    }
    baud_ = settings.baudRate;
    // Only now: Linux raises DTR and RTS on open and whenever the speed leaves 0.
    int lines = TIOCM_DTR | TIOCM_RTS;
    if (::ioctl(fd_, TIOCMBIC, &lines) != 0 && errno != ENOTTY && errno != EINVAL) {
        Fail(errno);
        return false;
    }
    FlushInput(fd_);  // anything that came in at the old settings is noise
    return true;
}

void TermiosBackend::CloseDevice() {
    if (fd_ < 0) {
        return;
    }
    ::ioctl(fd_, TIOCNXCL);  // on a pty the exclusive flag would outlive the close
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
    gone_ = false;
    failed_ = false;
}

void TermiosBackend::MarkGone() {
    gone_ = true;
    lastError_ = "the device is gone";
}

bool TermiosBackend::WaitFor(short events, std::chrono::nanoseconds deadline) {
    for (;;) {
        const auto left = deadline - MonotonicNow();
        if (left <= std::chrono::nanoseconds::zero()) {
            return false;
        }
        pollfd watched{fd_, events, 0};
        const timespec timeout = ToTimespec(left);
        const int ready = ::ppoll(&watched, 1, &timeout, nullptr);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0 || (watched.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            MarkGone();
            return false;
        }
        if (ready > 0) {
            return true;
        }
    }
}

void TermiosBackend::AwaitLine(std::size_t missing, std::chrono::nanoseconds deadline) {
    // The last of them may already be on its way, so wait for all but one.
    if (missing < 2 || baud_ <= 0) {
        return;
    }
    const auto lineTime = protocol::LineTime(baud_, missing - 1);
    WaitFor(0, std::min<std::chrono::nanoseconds>(deadline, MonotonicNow() + lineTime));
}

std::size_t TermiosBackend::Write(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0 || gone_) {
        return 0;
    }
    const auto deadline = MonotonicNow() + timeouts_.WriteDeadline(bytes.size());
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (wrote > 0) {
            done += static_cast<std::size_t>(wrote);
            continue;
        }
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote < 0 && errno != EAGAIN) {
            if (MeansGone(errno)) {
                MarkGone();
            } else {
                FailLine(errno);
            }
            return done;
        }
        if (!WaitFor(POLLOUT, deadline)) {
            break;  // the write time-out: what is still queued is discarded below
        }
    }
    return done - std::min(done, AwaitOutputQueue(deadline));
}

std::size_t TermiosBackend::AwaitOutputQueue(std::chrono::nanoseconds deadline) {
    for (;;) {
        int queued = 0;
        if (gone_ || ::ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued <= 0) {
            return 0;  // a driver that cannot tell is taken as empty; the port adds the line time
        }
        const auto now = MonotonicNow();
        if (now >= deadline) {
            FlushOutput(fd_);
            return static_cast<std::size_t>(queued);
        }
        // One wake-up when the queue should have gone; no sooner than a millisecond from now.
        const auto drained = protocol::LineTime(baud_, static_cast<std::size_t>(queued));
        WaitFor(0, std::min(deadline, now + std::max<std::chrono::nanoseconds>(
                                                drained, std::chrono::milliseconds{1})));
    }
}

std::size_t TermiosBackend::Read(std::span<std::uint8_t> buffer) {
    if (fd_ < 0 || gone_) {
        return 0;
    }
    const auto deadline = MonotonicNow() + timeouts_.ReadDeadline(buffer.size());
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t got = ::read(fd_, buffer.data() + done, buffer.size() - done);
        if (got > 0) {
            done += static_cast<std::size_t>(got);
            AwaitLine(buffer.size() - done, deadline);
            continue;
        }
        if (got == 0) {
            MarkGone();  // end of file on a terminal: the other end has hung up
            break;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN) {
            if (MeansGone(errno)) {
                MarkGone();
            } else {
                FailLine(errno);
            }
            break;
        }
        if (!WaitFor(POLLIN, deadline)) {
            break;
        }
    }
    return done;
}

std::size_t TermiosBackend::BytesWaiting() {
    if (fd_ < 0 || gone_) {
        return 0;
    }
    int waiting = 0;
    if (::ioctl(fd_, FIONREAD, &waiting) != 0 || waiting < 0) {
        return 0;
    }
    if (waiting == 0) {
        // Nothing queued: look once, without waiting, whether the device has gone.
        pollfd watched{fd_, POLLIN, 0};
        if (::poll(&watched, 1, 0) > 0 && (watched.revents & (POLLHUP | POLLERR)) != 0) {
            MarkGone();
        }
    }
    return static_cast<std::size_t>(waiting);
}

}  // namespace tessera
