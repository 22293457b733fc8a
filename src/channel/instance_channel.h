#pragma once

#include "channel/instance_request.h"

#include <QLockFile>
#include <QObject>
#include <QString>

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

// Why a request could not be handed to the running Zavik.
enum class InstanceChannelError {
    unsafeDirectory, // the runtime folder, the socket's folder or the one listening is not ours alone
    noInstance,      // nobody listened within the wait
    noReply,         // the instance took the request but did not answer within the wait
    tooLarge,        // the request is over the frame limit, so no instance would take it
};

// Who counts as the user this process runs as: the peer on the socket, the owner of a folder it lies in.
// Tests stand in for the kernel's answers.
struct InstanceChannelTrust {
    static bool isThisUser(uid_t uid) { return uid == ::geteuid(); }
    std::function<bool(uid_t peerUid)> isOurPeer = isThisUser;
    std::function<bool(const QString &folder, uid_t ownerUid)> isOurFolder = [](const QString &, uid_t uid) {
        return isThisUser(uid);
    };
};

// Keeps Zavik to one running process per user. The holder of the lock in the per-user runtime folder is
// the instance and listens on a local socket beside it; every other `zavik` sends its one request there,
// prints the reply and exits. Requests are one length-prefixed frame each way.
class InstanceChannel : public QObject {
    Q_OBJECT

public:
    using Reply = std::function<void(const QString &reply)>;
    using Trust = InstanceChannelTrust;

    // Room for a shared selection of tens of thousands of paths in one URL.
    static constexpr qsizetype maximumFrameBytes = 8 * 1024 * 1024;
    // The longest path Qt's local server binds a socket to: the kernel's address holds 108 bytes, its end
    // included, and Qt 6.4 refuses a path of 107 already.
    static constexpr qsizetype maximumSocketPathBytes = 106;

    // $XDG_RUNTIME_DIR/zavik, or Qt's private runtime folder when the variable is unset.
    static QString defaultDirectory();

    explicit InstanceChannel(QString directory = defaultDirectory(), QObject *parent = nullptr);
    ~InstanceChannel() override;

    // Takes the instance lock without waiting: true when this process is now the instance. Needs no
    // application object, so a second process can find out before it builds one.
    std::expected<bool, InstanceChannelError> claim();
    // Gives the lock back (a process that claimed it only to start the real instance).
    void release();
    // Once claimed: removes a socket left by a killed instance and listens. False when it cannot listen.
    bool listen();
    // For tests.
    void setTrust(Trust trust) { m_trust = std::move(trust); }

    // Where this instance listens; before it does, where it would be looked for.
    QString socketPath() const;
    // The socket beside the lock in `directory`; where that path is too long to bind, a short one in a
    // private folder of this user's under /tmp: the one the instance recorded in `directory`, else the
    // one named after `directory`, so the instance and every process that calls it arrive at one socket.
    static QString socketPathFor(const QString &directory);

    // Whether the request fits in one frame the instance takes.
    static bool fits(const InstanceRequest &request);
    // Hands one request to the instance and waits, at most `wait` in all, for its reply. Connecting is
    // retried during the wait, since an instance that holds the lock may not be listening yet. A request
    // that does not fit is refused before anything is sent; a socket in a folder not ours alone, or one
    // that another user listens on, is not sent to. `trust`: for tests.
    static std::expected<QString, InstanceChannelError> send(const InstanceRequest &request, const QString &directory,
                                                             std::chrono::milliseconds wait, const Trust &trust = {});

Q_SIGNALS:
    void urlReceived(const QString &url, const QString &startupToken);
    // The receiver calls `reply` once, now or later, with the text the sender prints.
    void actionRequested(const QString &name, const InstanceChannel::Reply &reply);
    void reopenRequested(const QString &startupToken);

private:
    std::optional<QString> listeningPath() const;
    void accept();
    void serve(QLocalSocket *socket);

    QString m_directory;
    QString m_socketPath; // once listening
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    Trust m_trust;
};

// Frames of the channel: a 32-bit big-endian length, then that many bytes.
namespace InstanceFrames {
QByteArray framed(const QByteArray &payload);
// The payload once `buffer` holds a whole frame (which is then taken out of it); none while it does not.
// `tooLarge` is set when the announced length is over the limit.
std::optional<QByteArray> take(QByteArray &buffer, bool &tooLarge);
} // namespace InstanceFrames
