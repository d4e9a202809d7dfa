// Files sent from one client to another through the host, as the copies do it
// (offer, answer, pieces, the receiver's file synced and renamed), beside the
// floor of a plain relay moving the same bytes along the same route: a sender,
// a relay and a receiver, each on a thread of its own with blocking sockets,
// the receiver writing a temporary file beside the target, syncing it and
// renaming it. Each copy runs on a thread of its own, as each end of the floor
// does. Sizes from one byte to 100 MB (1 GB when VELD_BENCH_1GB is set),
// and 500 files of 4 KB one after the other. Every run sends other bytes, and
// both copies are compared with the file sent. Path and floor take turns; each
// side's figure is its fastest run.
#include "bench/floorratio.h"
#include "network/tesknetwork.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using veld::bench::Check;
using veld::bench::RatioOfMinima;
using veld::bench::Seconds;

// A file of `bytes` whose every byte depends on its place and on the seed, so
// that a piece lost, doubled or moved shows, and each run sends other bytes.
void WriteSourceFile(const QString& path, qint64 bytes, quint64 seed) {
    QFile file(path);
    Check(file.open(QIODevice::WriteOnly), "cannot write the source file");
    QByteArray block(static_cast<qsizetype>(std::min<qint64>(bytes, 1024 * 1024) + 8),
                     Qt::Uninitialized);
    for (qint64 n = 0; n < bytes;) {
        const qint64 size = std::min<qint64>(bytes - n, 1024 * 1024);
        for (qint64 i = 0; i < size; i += 8) {
            const quint64 v = (quint64(n + i) * 0x9E3779B97F4A7C15ull + seed) >> 7;
            memcpy(block.data() + i, &v, 8);
        }
        Check(file.write(block.constData(), size) == size, "cannot write the source file");
        n += size;
    }
}

// The two files hold the same bytes.
bool SameBytes(const QString& a, const QString& b) {
    QFile one(a);
    QFile two(b);
    if (!one.open(QIODevice::ReadOnly) || !two.open(QIODevice::ReadOnly) ||
        one.size() != two.size())
        return false;
    while (!one.atEnd())
        if (one.read(1024 * 1024) != two.read(1024 * 1024))
            return false;
    return true;
}

// ---- the floor: a plain relay -------------------------------------------------

void WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw std::runtime_error("a raw write failed");
        data += n;
        size -= static_cast<size_t>(n);
    }
}

// Reads up to `size` bytes; 0 at the end of the stream.
size_t ReadSome(int fd, char* data, size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 ? 0 : static_cast<size_t>(n);
    }
}

// Three connected pairs of sockets over 127.0.0.1 would do; two suffice: the
// sender's to the relay and the relay's to the receiver.
std::pair<int, int> ConnectedPair() {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    const int out = ::socket(AF_INET, SOCK_STREAM, 0);
    if (::connect(out, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("cannot connect to 127.0.0.1");
    const int in = ::accept(listener, nullptr, nullptr);
    ::close(listener);
    const int one = 1;
    for (int fd : {out, in})
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return {out, in};
}

// The sender writes the file's length, then its bytes; the relay passes on
// whatever comes; the receiver writes the bytes into a temporary file beside
// the target, syncs its data and renames it. The connections stay open from
// one file to the next, as the session's do.
class RawRelay {
public:
    static constexpr size_t kBlock = 256 * 1024;

    RawRelay() {
        std::tie(m_send, m_relayIn) = ConnectedPair();
        std::tie(m_relayOut, m_receive) = ConnectedPair();
        m_relay = std::thread([this] { relay(); });
        m_receiver = std::thread([this] { receive(); });
    }
    ~RawRelay() {
        ::shutdown(m_send, SHUT_WR); // the relay, then the receiver, see the end
        m_relay.join();
        m_receiver.join();
        for (int fd : {m_send, m_relayIn, m_relayOut, m_receive})
            ::close(fd);
    }

    // Returns once the copy is synced under its name.
    void Copy(const QString& from, const QString& to) {
        const QByteArray source = QFile::encodeName(from);
        {
            const std::lock_guard lock(m_mutex);
            m_target = QFile::encodeName(to).toStdString();
            m_copied = false;
            m_failed = false;
        }
        const int fd = ::open(source.constData(), O_RDONLY);
        if (fd < 0)
            throw std::runtime_error("cannot read the source file");
        std::vector<char> block(kBlock + 8);
        const quint64 size = static_cast<quint64>(::lseek(fd, 0, SEEK_END));
        ::lseek(fd, 0, SEEK_SET);
        memcpy(block.data(), &size, 8);
        size_t head = 8; // the length leaves with the first bytes
        for (;;) {
            const size_t n = ReadSome(fd, block.data() + head, kBlock);
            if (n == 0 && head == 0)
                break;
            WriteAll(m_send, block.data(), head + n);
            if (n == 0)
                break;
            head = 0;
        }
        ::close(fd);
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [&] { return m_copied; });
        if (m_failed)
            throw std::runtime_error("the raw receiver failed");
    }

private:
    void relay() {
        std::vector<char> block(kBlock);
        while (const size_t n = ReadSome(m_relayIn, block.data(), block.size()))
            WriteAll(m_relayOut, block.data(), n);
        ::shutdown(m_relayOut, SHUT_WR);
    }

    bool readExactly(char* data, size_t size) {
        while (size > 0) {
            const size_t n = ReadSome(m_receive, data, size);
            if (n == 0)
                return false;
            data += n;
            size -= n;
        }
        return true;
    }

    void receive() {
        std::vector<char> block(kBlock);
        for (;;) {
            quint64 size = 0;
            if (!readExactly(reinterpret_cast<char*>(&size), 8))
                return;
            std::string target;
            {
                const std::lock_guard lock(m_mutex);
                target = m_target;
            }
            const std::string part = target + ".part";
            const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            bool ok = fd >= 0;
            for (quint64 left = size; left > 0;) {
                const size_t n =
                    ReadSome(m_receive, block.data(), std::min<quint64>(left, block.size()));
                if (n == 0)
                    return;
                if (ok) {
                    try {
                        WriteAll(fd, block.data(), n);
                    } catch (const std::exception&) {
                        ok = false;
                    }
                }
                left -= n;
            }
            ok = ok && ::fdatasync(fd) == 0;
            if (fd >= 0)
                ::close(fd);
            ok = ok && ::rename(part.c_str(), target.c_str()) == 0;
            const std::lock_guard lock(m_mutex);
            m_copied = true;
            m_failed = !ok;
            m_done.notify_all();
        }
    }

    int m_send = -1, m_relayIn = -1, m_relayOut = -1, m_receive = -1;
    std::thread m_relay, m_receiver;
    std::mutex m_mutex;
    std::condition_variable m_done;
    std::string m_target;
    bool m_copied = false;
    bool m_failed = false;
};

// ---- the path: the copies ------------------------------------------------------

// A copy of the program's network control on a thread of its own, as copies
// run on machines of their own: everything it does runs on that thread.
class Copy {
public:
    Copy() {
        m_anchor.moveToThread(&m_thread);
        m_thread.start();
        // Made on its thread, with all it owns (its timers among them).
        Run([this] { m_net = new TeskNetwork; });
    }
    ~Copy() {
        Run([this] { delete m_net; });
        m_thread.quit();
        m_thread.wait();
    }
    Copy(const Copy&) = delete;
    Copy& operator=(const Copy&) = delete;

    // Runs the call on the copy's thread and waits for it.
    template <typename Call> void Run(Call call) {
        QMetaObject::invokeMethod(&m_anchor, call, Qt::BlockingQueuedConnection);
    }
    // Waits until the condition, asked on the copy's thread, holds.
    template <typename Condition> void Await(Condition condition) {
        const QDeadlineTimer deadline(30000);
        for (bool holds = false; !deadline.hasExpired(); QThread::usleep(200)) {
            Run([&] { holds = condition(); });
            if (holds)
                return;
        }
        throw std::runtime_error("a copy did not get where it should");
    }
    TeskNetwork& Net() { return *m_net; }

private:
    QThread m_thread;
    QObject m_anchor; // lives on the thread: calls are run there
    TeskNetwork* m_net = nullptr;
};

// A sender and a receiver through the host, each copy on its own thread; the
// receiver accepts every offer into the target it is given.
class FileRoute {
public:
    FileRoute() {
        m_host.Run([this] {
            m_host.Net().Port = 0;
            m_host.Net().Listen();
        });
        quint16 port = 0;
        m_host.Run([&] { port = m_host.Net().ListeningPort(); });
        for (Copy* client : {&m_sender, &m_receiver}) {
            // Each a name of its own: a host refuses an empty name or one in use.
            const QString name =
                client == &m_sender ? QStringLiteral("Sender") : QStringLiteral("Receiver");
            client->Run([client, port, name] {
                client->Net().PlayerName = name;
                client->Net().Port = port;
                client->Net().RemoteHost = QStringLiteral("127.0.0.1");
                client->Net().Connect();
            });
            client->Await(
                [client] { return client->Net().State() == TeskNetwork::StateConnected; });
        }
        m_host.Await([this] { return m_host.Net().Players().Items.size() == 3; });
        m_sender.Await([this] { return m_sender.Net().Players().Items.size() == 3; });
        m_receiver.Run([this] { m_receiverNumber = m_receiver.Net().MyNumber(); });
        TeskNetwork& receiver = m_receiver.Net();
        QObject::connect(&receiver, &TeskNetwork::FileTransferRequest, &receiver,
                         [this, &receiver](const NetFileTransfer& t, const QString&) {
                             NetFileTransfer(t).SetSavePath(Target());
                             receiver.RespondToFileTransfer(true, t.TransferID(), t.FileName());
                         });
        QObject::connect(&receiver, &TeskNetwork::FileTransferDone, &receiver,
                         [this](const NetFileTransfer&) { Note(true); });
        QObject::connect(&receiver, &TeskNetwork::FileTransferCanceled, &receiver,
                         [this](const NetFileTransfer&, int) { Note(false); });
        TeskNetwork& sender = m_sender.Net();
        QObject::connect(&sender, &TeskNetwork::FileTransferResponse, &sender,
                         [&sender](const NetFileTransfer&, const NetPlayer&, bool) {
                             sender.StartFileTransfer();
                         });
    }

    // Returns once the receiving copy has the file under its name.
    void Send(const QString& from, const QString& to) {
        std::unique_lock lock(m_mutex);
        m_target = to;
        const int want = m_done + 1;
        lock.unlock();
        bool offered = false;
        m_sender.Run([&] {
            offered = !m_sender.Net().CreateFileTransfer(from).isEmpty();
            m_sender.Net().AddFileRecipient(QString::number(m_receiverNumber));
        });
        Check(offered, "the file cannot be offered");
        lock.lock();
        m_ended.wait_for(lock, std::chrono::minutes(2),
                         [&] { return m_done >= want || m_canceled > 0; });
        Check(m_done >= want && m_canceled == 0, "the transfer did not finish");
    }

private:
    QString Target() {
        const std::lock_guard lock(m_mutex);
        return m_target;
    }
    void Note(bool done) {
        const std::lock_guard lock(m_mutex);
        ++(done ? m_done : m_canceled);
        m_ended.notify_all();
    }

    Copy m_host, m_sender, m_receiver;
    std::int32_t m_receiverNumber = 0;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    QString m_target;
    int m_done = 0;
    int m_canceled = 0;
};

void BM_FileTransferThroughTheHost(benchmark::State& state) {
    const qint64 bytes = state.range(0);
    FileRoute route;
    RawRelay raw;
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("source.bin"));
    const QString copy = folder.filePath(QStringLiteral("copy.bin"));
    const QString rawCopy = folder.filePath(QStringLiteral("raw.bin"));
    quint64 seed = 0;
    RatioOfMinima(
        state,
        [&] {
            // Other bytes each run (written before either side is timed).
            WriteSourceFile(source, bytes, ++seed);
            QFile::remove(copy);
            const double seconds = Seconds([&] { route.Send(source, copy); });
            Check(SameBytes(copy, source), "the file received differs from the file sent");
            return seconds;
        },
        [&] {
            QFile::remove(rawCopy);
            const double seconds = Seconds([&] { raw.Copy(source, rawCopy); });
            Check(SameBytes(rawCopy, source), "the raw copy differs from the file");
            return seconds;
        });
    state.SetBytesProcessed(state.iterations() * bytes);
}

void FileSizes(benchmark::internal::Benchmark* b) {
    b->UseManualTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_FileTransferThroughTheHost)->Apply(FileSizes)->Arg(1)->Iterations(40);
BENCHMARK(BM_FileTransferThroughTheHost)->Apply(FileSizes)->Arg(4 * 1024)->Iterations(40);
BENCHMARK(BM_FileTransferThroughTheHost)->Apply(FileSizes)->Arg(100 * 1024)->Iterations(30);
BENCHMARK(BM_FileTransferThroughTheHost)->Apply(FileSizes)->Arg(10 * 1024 * 1024)->Iterations(16);
BENCHMARK(BM_FileTransferThroughTheHost)->Apply(FileSizes)->Arg(100 * 1024 * 1024)->Iterations(8);
// A gigabyte takes seconds a run and three on disk: asked for, not by default.
const bool kGigabyte = [] {
    if (std::getenv("VELD_BENCH_1GB"))
        BENCHMARK(BM_FileTransferThroughTheHost)
            ->Apply(FileSizes)
            ->Arg(1024 * 1024 * 1024)
            ->Iterations(3);
    return true;
}();

// 500 files of 4 KB, one after the other, each waited for.
void BM_FiveHundredFilesOf4KB(benchmark::State& state) {
    constexpr int kFiles = 500;
    constexpr qint64 kBytes = 4 * 1024;
    FileRoute route;
    RawRelay raw;
    QTemporaryDir folder;
    QStringList sources;
    for (int i = 0; i < kFiles; ++i)
        sources << folder.filePath(QStringLiteral("source%1.bin").arg(i));
    const auto copyOf = [&](const QString& prefix, int i) {
        return folder.filePath(prefix + QString::number(i) + QStringLiteral(".bin"));
    };
    quint64 seed = 0;
    const auto sendAll = [&](const QString& prefix, const std::function<void(int)>& send) {
        for (int i = 0; i < kFiles; ++i)
            QFile::remove(copyOf(prefix, i));
        const double seconds = Seconds([&] {
            for (int i = 0; i < kFiles; ++i)
                send(i);
        });
        for (int i = 0; i < kFiles; ++i)
            Check(SameBytes(copyOf(prefix, i), sources[i]), "a file arrived changed");
        return seconds;
    };
    RatioOfMinima(
        state,
        [&] {
            for (int i = 0; i < kFiles; ++i)
                WriteSourceFile(sources[i], kBytes, ++seed);
            return sendAll(QStringLiteral("copy"), [&](int i) {
                route.Send(sources[i], copyOf(QStringLiteral("copy"), i));
            });
        },
        [&] {
            return sendAll(QStringLiteral("raw"),
                           [&](int i) { raw.Copy(sources[i], copyOf(QStringLiteral("raw"), i)); });
        });
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_FiveHundredFilesOf4KB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
