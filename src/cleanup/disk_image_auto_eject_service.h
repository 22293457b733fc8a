#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <variant>

// One mounted disk image: the loop device, where it is mounted and the image file behind it.
struct MountedDiskImage {
    QString devicePath;
    QString mountPoint;
    QString imagePath;
    bool isWritable = false;

    bool operator==(const MountedDiskImage &) const = default;
};

// Ejects disk images a while after they were mounted, while it runs. This one observes nothing and so
// never ejects; the mount observation and the ejection plug in here.
class DiskImageAutoEjectService {
public:
    struct Ejected {
        MountedDiskImage image;
    };
    struct Skipped {
        MountedDiskImage image;
        QString reason;
    };
    struct ScanFailed {
        QString message;
    };
    using Event = std::variant<Ejected, Skipped, ScanFailed>;
    // Called for every ejection, skip and failed look at the mounts, on any thread.
    using EventHandler = std::function<void(const Event &event)>;

    DiskImageAutoEjectService(std::chrono::seconds ejectionDelay, EventHandler onEvent);
    virtual ~DiskImageAutoEjectService();

    // Does nothing while it runs already.
    virtual void start();
    // Ends the observation and cancels every ejection still waiting.
    virtual void stop();
    bool isRunning() const { return m_isRunning; }
    std::chrono::seconds ejectionDelay() const { return m_ejectionDelay; }

protected:
    void report(const Event &event) const;

private:
    std::chrono::seconds m_ejectionDelay;
    EventHandler m_onEvent;
    bool m_isRunning = false;
};
