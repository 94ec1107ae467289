#include "TShutdownSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The signal handler may only write to a descriptor; the notifier reads it in the event loop.
int SignalSockets[2] = {-1, -1};
constexpr int HandledSignals[] = {SIGTERM, SIGINT, SIGHUP};

void OnSignal(int ASignal)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(ASignal);
    [[maybe_unused]] const ssize_t written = write(SignalSockets[0], &number, 1);
    errno = saved;
}

} // namespace

TShutdownSignals::TShutdownSignals(QObject *AParent)
    : QObject(AParent)
{
    if (SignalSockets[0] < 0
        && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, SignalSockets) != 0)
        return;
    fcntl(SignalSockets[0], F_SETFL, O_NONBLOCK);
    fcntl(SignalSockets[1], F_SETFL, O_NONBLOCK);
    FNotifier = new QSocketNotifier(SignalSockets[1], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TShutdownSignals::ReadSignal);
    struct sigaction action
    {
    };
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : HandledSignals)
        sigaction(signal, &action, nullptr);
}

TShutdownSignals::~TShutdownSignals()
{
    // A signal after the end of the event loop ends the program the ordinary way.
    struct sigaction action
    {
    };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : HandledSignals)
        sigaction(signal, &action, nullptr);
}

void TShutdownSignals::ReadSignal()
{
    unsigned char number = 0;
    while (read(SignalSockets[1], &number, 1) == 1)
        emit Received(number);
}
